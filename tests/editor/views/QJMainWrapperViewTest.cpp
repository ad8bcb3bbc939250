/*
 * Checks that the main wrapper view fills itself dark grey and, when resized, asks its page to
 * check popover frames only once its new size is in effect. The watching page records the
 * wrapper's size at each check.
 */
#include "editor/views/QJMainWrapperView.h"

#include "page/QJCairnsKitPlugin.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

class WatchedPage : public QJCairnsKitPlugin
{
public:
    using QJCairnsKitPlugin::QJCairnsKitPlugin;
    // An invalid QSize is recorded while no wrapper is set, so a check made before the wiring
    // still shows in the list.
    void checkPopoverFrames() override { sizes.append(wrapper ? wrapper->size() : QSize()); }

    QJMainWrapperView *wrapper = nullptr;
    QList<QSize> sizes;
};

TEST(QJMainWrapperView, FillsDarkGreyAndChecksPopoversAgainstItsNewSize)
{
    auto page = QJCairnsKitPlugin::createWithSandwich<WatchedPage>(nullptr);
    QJMainWrapperView wrapper;
    page->wrapper = &wrapper;
    wrapper.setPlugin(page);
    wrapper.resize(120, 80);
    wrapper.show();
    wrapper.resize(200, 90);
    ASSERT_FALSE(page->sizes.isEmpty());
    EXPECT_EQ(page->sizes.last(), QSize(200, 90));

    const QImage shot = wrapper.grab().toImage();
    EXPECT_EQ(shot.pixel(shot.width() / 2, shot.height() / 2), QColor::fromRgbF(0.3f, 0.3f, 0.3f).rgb());

    // A page gone leaves nothing to re-place (and is not reached).
    page.reset();
    wrapper.resize(100, 100);
}

} // namespace
