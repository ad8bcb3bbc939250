/*
 * Table tests for the number formatter and the scaled slider. The formatter writes a number,
 * either whole or with two decimals, then a space and its units. The slider keeps an integer
 * position in hundredths of its double value and can snap to evenly spaced ticks.
 */
#include "editor/info/QJNumberFormatter.h"
#include "editor/info/QJScaledSlider.h"

#include <gtest/gtest.h>

namespace {

TEST(QJNumberFormatterTest, FormatsWithUnitsAndRoundsHalvesToEven)
{
    const struct
    {
        bool round;
        const char *units;
        double value;
        const char *text;
    } cases[] = {
        {true, "px", 12.5, "12 px"},
        {true, "px", 13.5, "14 px"},
        {true, "px", 12.6, "13 px"},
        {true, "%", 50, "50 %"},
        {true, "px", -3.2, "-3 px"},
        {true, "px", -0.4, "0 px"},
        {true, "", 7, "7 "},
        {false, "px", 12.5, "12.50 px"},
        {false, "px", 0.125, "0.12 px"},
        {false, "px", 0.375, "0.38 px"},
        {false, "%", -1.5, "-1.50 %"},
        {false, "px", -0.001, "0.00 px"},
        // Units are text: pattern characters in them stay as they are.
        {true, "0.# '%'", 4, "4 0.# '%'"},
    };
    // Rounded, 12.5 gives 12 and 13.5 gives 14 (halves go to even), and -0.4 gives 0 with no minus
    // sign; unrounded, 0.125 gives 0.12 but 0.375 gives 0.38.
    for (const auto &c : cases) {
        const QJNumberFormatter formatter(c.round, QString::fromUtf8(c.units));
        EXPECT_EQ(formatter.stringForNumber(c.value), QString::fromUtf8(c.text)) << c.value << " " << c.units;
    }
}

TEST(QJScaledSliderTest, KeepsTwoDecimalsAndSnapsToTicks)
{
    QJScaledSlider slider;
    slider.setDoubleRange(0, 10);
    QList<double> heard;
    QObject::connect(&slider, &QJScaledSlider::doubleValueChanged, [&](double v) { heard << v; });
    slider.setValue(437); // what a drag does, in hundredths
    // 437 hundredths read back as 4.37.
    EXPECT_DOUBLE_EQ(slider.doubleValue(), 4.37);

    slider.setNumberOfTickMarks(5); // 0, 2.5, 5, 7.5, 10
    slider.setAllowsTickMarkValuesOnly(true);
    // With ticks only, 380 (3.80) snaps to the nearer tick 5.0 and 120 (1.20) to 0.0; each snapped
    // value is announced once.
    slider.setValue(380);
    EXPECT_DOUBLE_EQ(slider.doubleValue(), 5.0);
    slider.setValue(120);
    EXPECT_DOUBLE_EQ(slider.doubleValue(), 0.0);
    EXPECT_EQ(heard, (QList<double>{4.37, 5.0, 0.0}));
    // A value set by the program is shown, not announced.
    slider.setDoubleValue(7.5);
    EXPECT_EQ(heard.size(), 3);
}

} // namespace
