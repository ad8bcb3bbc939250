#pragma once

#include <QSlider>

// A horizontal slider over doubles with two decimals kept (the integer slider
// holds hundredths). With ticks, snapping moves the value to the nearest tick
// value min + k * (max - min) / (ticks - 1).
class QJScaledSlider : public QSlider
{
    Q_OBJECT

public:
    explicit QJScaledSlider(QWidget *parent = nullptr);

    void setDoubleRange(double minimum, double maximum);
    double doubleMinimum() const { return minimum() / kScale; }
    double doubleMaximum() const { return maximum() / kScale; }
    double doubleValue() const { return value() / kScale; }
    void setDoubleValue(double value);
    // Tick marks spread evenly over the range; fewer than two shows none.
    void setNumberOfTickMarks(int ticks);
    int numberOfTickMarks() const { return m_ticks; }
    // Only tick values are taken (with two tick marks or more).
    void setAllowsTickMarkValuesOnly(bool snap) { m_snap = snap; }
    bool allowsTickMarkValuesOnly() const { return m_snap; }
    // The tick value nearest to the value; the value itself without snapping.
    double snappedValue(double value) const;

signals:
    void doubleValueChanged(double value);

private:
    static constexpr double kScale = 100.0;
    void takeValue(int raw);

    int m_ticks = 0;
    bool m_snap = false;
};
