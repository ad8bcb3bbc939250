#pragma once

#include "editor/flexlist/QJSliceLayout.h"
#include "editor/flexlist/QJView.h"

#include <QPixmap>
#include <QPoint>

// A library tile: icon, title, subtitle and, while an update of the block is
// waiting, a warning badge on the icon. Painted from its layout; a click
// selects it at once, without taking the keyboard focus, and a drag hands
// over to the controller.
class QJSliceView : public QJView
{
    Q_OBJECT

public:
    explicit QJSliceView(const QRect &frame, QWidget *parent = nullptr);

    bool answersSetSelected() const override { return true; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected) override;
    void deselect() override { setSelected(false); }

    void setTitle(const QString &title);
    void setSubtitle(const QString &subtitle);
    void setIcon(const QPixmap &icon);
    bool hasIcon() const { return !m_icon.isNull(); }
    void setBadgeShown(bool shown);
    bool isBadgeShown() const { return m_badgeShown; }
    const QJSliceLayout &sliceLayout() const { return m_layout; }
    void setSliceLayout(const QJSliceLayout &layout);

    // The colours of the two states.
    static QColor backgroundColor(bool selected);
    static QColor titleColor(bool selected);
    static QColor subtitleColor(bool selected);
    // The badge picture, read once for the process.
    static const QImage &exclaimationPointImage();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    bool m_selected = false;
    bool m_badgeShown = false;
    QString m_title;
    QString m_subtitle;
    QPixmap m_icon;
    QJSliceLayout m_layout = QJSliceLayout::initial();
    QPoint m_pressPoint;
};
