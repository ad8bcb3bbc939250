#pragma once

#include <QImage>
#include <QWidget>

#include <memory>

class QJCairnsKitPlugin;
class QJSlideTab;
class QPropertyAnimation;
class QJGradient;

// The view-mode switch: a track of three zones and a knob. The mode is
// 1, 2 or 3; choosing one has the page object apply it.
class QJSlide : public QWidget
{
    Q_OBJECT

public:
    // Reads the stored mode (2 when none) and shows the knob at it. The mode
    // is kept as read, without applying it: the page object is not connected
    // yet, and the preview shows the stored mode from the start.
    explicit QJSlide(QWidget *parent = nullptr);

    void setPlugin(const std::weak_ptr<QJCairnsKitPlugin> &plugin) { m_plugin = plugin; }
    QJSlideTab *tab() const { return m_tab; }
    uint index() const { return static_cast<uint>(m_index); }
    // Stores the mode (0 becomes 1), slides the knob to it over 0.2 s and
    // has the page object apply it.
    void setIndex(int mode);
    QSize sizeHint() const override { return QSize(120, 26); }

    static const QImage &imageLeft();
    static const QImage &imageMiddle();
    static const QImage &imageRight();
    static const QJGradient &outlineGrad();
    static const QJGradient &edgeGrad();
    static const QJGradient &backgroundGrad();

public slots:
    void doVentViewMode() { setIndex(3); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::weak_ptr<QJCairnsKitPlugin> m_plugin;
    QJSlideTab *m_tab = nullptr; // a child
    QPropertyAnimation *m_knobAnimation = nullptr; // a child
    int m_index = 0;
};
