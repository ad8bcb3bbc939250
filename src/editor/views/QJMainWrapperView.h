#pragma once

#include <QWidget>

#include <memory>

class QJCairnsKitPlugin;

// The backdrop of the editor area, behind the preview: a dark grey fill. When
// its size changes it asks the page to re-place the library popovers that
// point into it.
class QJMainWrapperView : public QWidget
{
    Q_OBJECT

public:
    explicit QJMainWrapperView(QWidget *parent = nullptr);

    // Not owned: the page outlives its views, and a page gone leaves nothing
    // to re-place.
    void setPlugin(const std::weak_ptr<QJCairnsKitPlugin> &plugin) { m_plugin = plugin; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    std::weak_ptr<QJCairnsKitPlugin> m_plugin;
};
