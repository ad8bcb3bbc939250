/*
 * Maps a double range and value onto the integer slider by multiplying by kScale and rounding, and
 * turns each integer change back into a double. When snapping is on, that double is moved to the
 * nearest tick value before doubleValueChanged is emitted. The programmatic setters block the
 * slider's signals, so only changes made on the slider itself reach takeValue and the signal.
 */
#include "editor/info/QJScaledSlider.h"

#include <QSignalBlocker>

#include <cmath>

QJScaledSlider::QJScaledSlider(QWidget *parent) : QSlider(Qt::Horizontal, parent)
{
    connect(this, &QSlider::valueChanged, this, &QJScaledSlider::takeValue);
}

void QJScaledSlider::setDoubleRange(double minimum, double maximum)
{
    const QSignalBlocker quiet(this);
    // The tick count is applied again because the tick interval depends on the integer range; e.g.
    // a range of 0..1 becomes 0..100, and 5 ticks then give an interval of 25.
    setRange(int(std::lround(minimum * kScale)), int(std::lround(maximum * kScale)));
    setNumberOfTickMarks(m_ticks);
}

void QJScaledSlider::setDoubleValue(double value)
{
    const QSignalBlocker quiet(this);
    setValue(int(std::lround(value * kScale)));
}

void QJScaledSlider::setNumberOfTickMarks(int ticks)
{
    m_ticks = ticks;
    if (ticks < 2) {
        setTickPosition(QSlider::NoTicks);
        return;
    }
    setTickPosition(QSlider::TicksBelow);
    // Interval in hundredths, never below 1: a raw range of 0..100 with 3 ticks gives lround(100 /
    // 2) = 50.
    setTickInterval(std::max(1, int(std::lround(double(maximum() - minimum()) / (ticks - 1)))));
}

double QJScaledSlider::snappedValue(double value) const
{
    if (!m_snap || m_ticks < 2)
        return value;
    const double low = doubleMinimum();
    const double step = (doubleMaximum() - low) / (m_ticks - 1);
    if (step <= 0)
        return low;
    // Nearest tick index, held within 0..ticks-1: with low 0, high 1, 5 ticks and value 0.62, step
    // is 0.25, k = round(2.48) = 2, and the result is 0.5.
    const double k = std::clamp(std::round((value - low) / step), 0.0, double(m_ticks - 1));
    return low + k * step;
}

void QJScaledSlider::takeValue(int raw)
{
    const double value = raw / kScale;
    const double snapped = snappedValue(value);
    // The blocker in setDoubleValue keeps this correction from re-entering takeValue, so a single
    // signal goes out, carrying the snapped value.
    if (snapped != value)
        setDoubleValue(snapped);
    emit doubleValueChanged(doubleValue());
}
