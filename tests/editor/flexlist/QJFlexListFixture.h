#pragma once

#include "editor/flexlist/QJFlexView.h"
#include "editor/flexlist/QJFlexViewDelegate.h"
#include "editor/flexlist/QJGroupView.h"
#include "editor/flexlist/QJGroupViewController.h"
#include "editor/flexlist/QJPackViewController.h"
#include "editor/flexlist/QJSliceView.h"
#include "editor/flexlist/QJSliceViewController.h"
#include "foundation/QJManualScheduler.h"
#include "foundation/QJUserDefaults.h"
#include "kit/library/QJMediaSlice.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A row of a fixed height, standing in for any item of a list.
struct FakeItem
{
    QString name;
    int height = 20;
};

class FakeRow : public QJViewController
{
public:
    int packItemHeight() const override { return std::static_pointer_cast<FakeItem>(representedObject())->height; }
};

// A list delegate of hand-made groups. Items that are media pictures get
// library tiles; other items get fake rows. Counts the rebuilds (each asks
// for the groups once).
class FakeListDelegate : public QJFlexViewDelegate, public std::enable_shared_from_this<FakeListDelegate>
{
public:
    QList<QJFlexGroup> flexGroups() override
    {
        ++groupRequests;
        return groups;
    }
    void selectObject(const QJObjectRef &item) override { selected << item; }
    std::unique_ptr<QJViewController> flexItemControllerWithRepresentedObject(const QJObjectRef &item,
                                                                              const QRect &frame) override
    {
        if (tiles) {
            auto tile = QJViewController::create<QJSliceViewController>(item, frame);
            tile->setUiDelegate(weak_from_this());
            return tile;
        }
        return QJViewController::create<FakeRow>(item, frame);
    }
    std::optional<int> columns() const override { return columnCount; }
    QWidget *headerView() override { return header; }
    int openGroupExtraHeight() const override { return extraHeight; }

    // A group of rows of these heights.
    QJFlexGroup &addGroup(const QString &title, const QList<int> &heights)
    {
        QJFlexGroup group{std::make_shared<int>(0), title, {}};
        for (int height : heights)
            group.items << std::make_shared<FakeItem>(FakeItem{title, height});
        groups << group;
        return groups.last();
    }

    QList<QJFlexGroup> groups;
    QList<QJObjectRef> selected;
    int groupRequests = 0;
    bool tiles = false;
    std::optional<int> columnCount;
    QWidget *header = nullptr;
    int extraHeight = 0;
};

// Each test gets a manual clock, its own user defaults and a list in a
// window-less widget.
class FlexListTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QJUserDefaults::setStandard(QJUserDefaults::makeInMemory());
        list = std::make_unique<QJFlexView>();
        list->resize(QJFlexView::listWidth, 1);
        list->setDelegate(delegate);
    }
    void TearDown() override
    {
        list.reset();
        scheduler->runMainQueue();
        QJUserDefaults::setStandard(nullptr);
    }

    // Tops and heights of the groups, as they are going.
    QList<QRect> groupFrames() const
    {
        QList<QRect> frames;
        for (const auto &group : list->groups())
            frames << QRect(0, group->view()->y(), group->view()->width(), group->listItemHeight());
        return frames;
    }

    static void click(QWidget *widget, QPoint point)
    {
        QMouseEvent press(QEvent::MouseButtonPress, point, widget->mapToGlobal(point), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, point, widget->mapToGlobal(point), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &release);
    }

    // A picture file of that size and colour in the test's folder.
    QString picture(const QString &name, QSize size, QColor colour = Qt::darkGreen)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = pictures.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }

    QJManualSchedulerScope scheduler;
    std::shared_ptr<FakeListDelegate> delegate = std::make_shared<FakeListDelegate>();
    std::unique_ptr<QJFlexView> list;
    QTemporaryDir pictures;
};
