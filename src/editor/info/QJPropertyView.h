#pragma once

#include "editor/flexlist/QJView.h"
#include "editor/info/QJNumberFormatter.h"


#include <memory>
#include <optional>

class QAbstractSpinBox;
class QLabel;
class QSpinBox;
class QJProperty;
class QJScaledSlider;

// One inspector row's view: the row's form (its .ui) on a light grey ground.
// Its outlets are the form's children of those names, any of them absent.
// Once the form is in place, awakeFromNib sets the slider's tick marks, snap
// and tool tip, the stepper's increment and the value label's number format
// from the property.
class QJPropertyView : public QJView
{
    Q_OBJECT

public:
    explicit QJPropertyView(const QRect &frame, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_titleLabel; }
    QLabel *valueLabel() const { return m_valueLabel; }
    QJScaledSlider *slider() const { return m_slider; }
    QSpinBox *stepper() const { return m_stepper; }

    void awakeFromNib(const std::shared_ptr<QJProperty> &property);
    std::shared_ptr<QJProperty> property() const { return m_property.lock(); }
    // The value label's text for a number.
    QString formattedNumber(double value) const;
    // Rows redraw through their bindings; nothing to do here.
    void refresh() {}

    static QColor groundColour();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::weak_ptr<QJProperty> m_property;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_valueLabel = nullptr;
    QJScaledSlider *m_slider = nullptr;
    QSpinBox *m_stepper = nullptr;
    QJNumberFormatter m_formatter{true, QString()};
};
