/*
 * Paints a row's background and holds the row's form children once awakeFromNib has looked them up
 * by object name. A name the form lacks leaves its pointer null, and each one is tested before
 * use. The property is held weakly. The number format follows the property's round flag and units.
 */
#include "editor/info/QJPropertyView.h"

#include "editor/info/QJScaledSlider.h"
#include "nodes/QJProperty.h"

#include <QLabel>
#include <QPainter>
#include <QSpinBox>

QJPropertyView::QJPropertyView(const QRect &frame, QWidget *parent) : QJView(frame, parent)
{
    // paintEvent fills the whole rect, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QColor QJPropertyView::groundColour()
{
    return QColor::fromRgbF(0.9f, 0.9f, 0.9f);
}

void QJPropertyView::awakeFromNib(const std::shared_ptr<QJProperty> &property)
{
    m_property = property;
    m_titleLabel = findChild<QLabel *>(QStringLiteral("titleLabel"));
    m_valueLabel = findChild<QLabel *>(QStringLiteral("valueLabel"));
    m_slider = findChild<QJScaledSlider *>(QStringLiteral("slider"));
    m_stepper = findChild<QSpinBox *>(QStringLiteral("stepper"));
    // Without a property the outlets are still found, but the controls and the default format
    // (whole numbers, no units) are left unchanged.
    if (!property)
        return;
    if (m_slider) {
        m_slider->setDoubleRange(property->min(), property->max());
        m_slider->setNumberOfTickMarks(property->ticks());
        m_slider->setAllowsTickMarkValuesOnly(property->snap());
        m_slider->setToolTip(property->tip());
    }
    if (m_stepper) {
        m_stepper->setRange(property->min(), property->max());
        m_stepper->setSingleStep(property->increment());
    }
    m_formatter = QJNumberFormatter(property->round(), property->units());
}

QString QJPropertyView::formattedNumber(double value) const
{
    return m_formatter.stringForNumber(value);
}

void QJPropertyView::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), groundColour());
}
