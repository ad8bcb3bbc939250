#include "QJEditDisplayLoader.h"
#include "QJEditWindow.h"
#include "QJEditWindowWidgets.h"
#include "QJFrameworkLoader.h"
#include "QJSampleDocument.h"
#include "document/QJSiteDocument.h"
#include "framework/QJPreviewEntryPoints.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QDrag>
#include <QJsonArray>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One page shown in the window: its editing surface and its toolbar.
struct ShownPage
{
    QWidget *surface = nullptr;
    QWidget *toolbar = nullptr;

    QAbstractButton *button(const char *name) const
    {
        return toolbar ? toolbar->findChild<QAbstractButton *>(QLatin1String(name)) : nullptr;
    }
    // The toolbar's button once the selection has enabled it; none otherwise.
    QAbstractButton *enabledButton(const char *name) const
    {
        QAbstractButton *found = button(name);
        if (!found || !QTest::qWaitFor([found] { return found->isEnabled() && found->isVisible(); }, 5000))
            return nullptr;
        return found;
    }
    bool press(const char *name) const
    {
        QAbstractButton *found = enabledButton(name);
        if (found)
            QTest::mouseClick(found, Qt::LeftButton);
        return found;
    }
};

ShownPage showPage(QJEditWindow &window, int row)
{
    window.selectPage(row);
    if (!waitForPreview(window, row))
        return {};
    QWidget *host = window.findChild<QWidget *>(QStringLiteral("editorHost%1").arg(row));
    return {childOfClass(host, "QJWebControlView"), childOfClass(host, "QJToolbarView")};
}

// The preview markup of an open document's page, as the framework renders it.
QString previewMarkup(const QJSiteDocument::Page &page)
{
    QJCairnsKitPagePreviewHTMLFunction previewHTML = nullptr;
    void (*freeText)(char *) = nullptr;
    if (!editDisplayLoader().resolveInto(previewHTML, "QJCairnsKitPagePreviewHTML") || !editDisplayLoader().resolveInto(freeText, "QJCairnsKitFreeText"))
        return QString();
    char *error = nullptr;
    char *html = previewHTML(page.handle, &error);
    const QString markup = QString::fromUtf8(html ? html : error);
    freeText(html);
    freeText(error);
    return markup;
}

// How many elements of the markup carry the class.
qsizetype countClass(const QString &markup, const QString &name)
{
    const QRegularExpression pattern(QStringLiteral("class='[^']*\\b%1\\b").arg(name));
    return markup.count(pattern);
}

// Types the title and subtitle into the save sheet once it runs, and saves.
void fillTheSaveSheetWhenShown(const QString &title, const QString &subtitle)
{
    QTimer::singleShot(0, [title, subtitle] {
        QWidget *sheet = nullptr;
        (void)QTest::qWaitFor([&] { return (sheet = QApplication::activeModalWidget()) != nullptr; }, 10000);
        if (!sheet)
            return;
        QTest::keyClicks(sheet->findChild<QLineEdit *>(QStringLiteral("saveTitleTextField")), title);
        QTest::keyClicks(sheet->findChild<QLineEdit *>(QStringLiteral("saveSubtitleTextField")), subtitle);
        QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("saveButton")), Qt::LeftButton);
    });
}

// The data a drag of the tile carries. The user's press and move start the
// tile's drag; its data is taken and the drag called off, since the drag's
// own loop follows the X server's pointer, which the test does not move.
std::unique_ptr<QMimeData> dragDataOf(QWidget *tile)
{
    auto taken = std::make_unique<QMimeData>();
    QMimeData *data = taken.get();
    const auto take = [tile, data] {
        const QDrag *drag = tile->findChild<QDrag *>();
        if (!drag || !drag->mimeData())
            return;
        for (const QString &format : drag->mimeData()->formats())
            data->setData(format, drag->mimeData()->data(format));
        QDrag::cancel();
    };
    // The drag is made as a child of the tile; its loop runs the timer.
    class DragWatch : public QObject
    {
    public:
        explicit DragWatch(std::function<void()> take) : m_take(std::move(take)) {}
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::ChildAdded)
                QTimer::singleShot(0, m_take);
            return false;
        }

    private:
        std::function<void()> m_take;
    } watch(take);
    tile->installEventFilter(&watch);
    QTest::mousePress(tile, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseMove(tile, QPoint(60, 60));
    EXPECT_TRUE(QTest::qWaitFor([data] { return !data->formats().isEmpty(); }, 5000));
    tile->removeEventFilter(&watch);
    QTest::mouseRelease(tile, Qt::LeftButton, {}, QPoint(60, 60));
    return taken;
}

void drop(QWidget *surface, const QMimeData &data, QPoint point)
{
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(surface, &enter);
    QDragMoveEvent move(point, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(surface, &move);
    QDropEvent dropped(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(surface, &dropped);
}

// The library tile of that title in a popover.
QWidget *tileTitled(QWidget *popover, const QString &title)
{
    for (auto *widget : popover->findChildren<QWidget *>()) {
        if (widget->inherits("QJSliceView") && widget->accessibleName() == title)
            return widget;
    }
    return nullptr;
}

// A new user's first session with the sample site: blocks locked and hidden
// from the toolbar on the home page, the pictures page's gallery saved as a
// user block and dropped from the blocks library on the about page, the
// document saved, closed and opened again, with all of it there.
class QJEditWalkthroughDisplayTest : public QJSampleDocumentTest
{
protected:
    void TearDown() override { QDir(userBlock).removeRecursively(); }

    const QString userBlock =
        QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath(QStringLiteral("cairns/Cairns/Stone Gallery.cairn"));
};

TEST_F(QJEditWalkthroughDisplayTest, LockHideSaveAUserBlockReuseItSaveAndReopen)
{
    {
        QJEditWindow window(editDisplayLoader(), document);
        window.setGeometry(40, 40, 1200, 800);
        ASSERT_TRUE(window.resolve());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

        // Home: the first block locked, the second hidden. The blocks library
        // is looked at once, so that it is open before the save.
        const ShownPage home = showPage(window, 0);
        ASSERT_NE(home.surface, nullptr);
        ASSERT_NE(home.toolbar, nullptr);
        QTest::keyClick(home.surface, Qt::Key_Down);
        ASSERT_TRUE(home.press("lockButton"));
        QTest::keyClick(home.surface, Qt::Key_Down);
        ASSERT_TRUE(home.press("hideButton"));
        const QString shownHome = previewMarkup(document.pages().at(0));
        EXPECT_EQ(countClass(shownHome, QStringLiteral("locked")), 1);
        EXPECT_EQ(countClass(shownHome, QStringLiteral("hidden")), 1);
        QTest::keyClick(home.surface, Qt::Key_S);
        QWidget *blocks = shownWindowTitled(QStringLiteral("Cairn Elements"));
        ASSERT_NE(blocks, nullptr);
        QTest::keyClick(childOfClass(blocks, "QJPopoverPointView"), Qt::Key_Escape);

        // Pictures: the gallery, the page's only block, saved from the toolbar.
        const ShownPage pictures = showPage(window, 3);
        ASSERT_NE(pictures.surface, nullptr);
        QTest::keyClick(pictures.surface, Qt::Key_Down);
        QAbstractButton *save = pictures.enabledButton("saveButton");
        ASSERT_NE(save, nullptr);
        fillTheSaveSheetWhenShown(QStringLiteral("Stone Gallery"), QStringLiteral("Pictures of stones"));
        QTest::mouseClick(save, Qt::LeftButton);
        QWidget *alert = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (alert = shownWindowTitled(QStringLiteral("Cairn Saved"))); }, 5000));
        EXPECT_TRUE(static_cast<QMessageBox *>(alert)->informativeText().contains(QLatin1String("Stone Gallery")));
        alert->close();
        const QStringList saved = QDir(userBlock + QStringLiteral("/Contents/Resources")).entryList(QDir::Files);
        EXPECT_TRUE(saved.contains(QStringLiteral("cairn.dat"))) << saved.join(u' ').toStdString();
        EXPECT_GE(saved.size(), 3) << "the background and the cover picture: " << saved.join(u' ').toStdString();

        // About: the saved block dragged from the blocks library onto the page.
        const ShownPage about = showPage(window, 1);
        ASSERT_NE(about.surface, nullptr);
        QTest::keyClick(about.surface, Qt::Key_S);
        blocks = shownWindowTitled(QStringLiteral("Cairn Elements"));
        ASSERT_NE(blocks, nullptr);
        QWidget *tile = tileTitled(blocks, QStringLiteral("Stone Gallery"));
        ASSERT_NE(tile, nullptr) << "the blocks library does not list the saved block";
        const auto data = dragDataOf(tile);
        QTest::keyClick(childOfClass(blocks, "QJPopoverPointView"), Qt::Key_Escape);
        drop(about.surface, *data, QPoint(400, 40));
        const auto aboutReport = document.report(document.pages().at(1), true, false);
        EXPECT_TRUE(aboutReport.value(QStringLiteral("tree")).toString().contains(QLatin1String("org.example.cairns.gallery")));

        ASSERT_TRUE(window.save());
    }
    document.close();

    QJSiteDocument reopened(editDisplayLoader());
    ASSERT_TRUE(reopened.resolve());
    ASSERT_TRUE(reopened.open(path)) << reopened.errorString().toStdString();
    const QString home = previewMarkup(reopened.pages().at(0));
    EXPECT_EQ(countClass(home, QStringLiteral("locked")), 1);
    EXPECT_EQ(countClass(home, QStringLiteral("hidden")), 1);
    const QJsonObject about = reopened.report(reopened.pages().at(1), true, false);
    EXPECT_TRUE(about.value(QStringLiteral("tree")).toString().contains(QLatin1String("org.example.cairns.gallery")))
        << about.value(QStringLiteral("tree")).toString().toStdString();
    EXPECT_GE(about.value(QStringLiteral("imagesFound")).toArray().size(), 2);
    EXPECT_TRUE(about.value(QStringLiteral("imagesMissing")).toArray().isEmpty());
    reopened.close();
}

// The group of that title in a popover.
QWidget *groupTitled(QWidget *popover, const QString &title)
{
    for (auto *widget : popover->findChildren<QWidget *>()) {
        if (widget->inherits("QJGroupView") && widget->accessibleName() == title)
            return widget;
    }
    return nullptr;
}

// A block saved as a user block is listed at once, under "User Cairns": by
// the blocks library opened for the first time after the save, and by the
// library left open while the next one is saved.
TEST_F(QJEditWalkthroughDisplayTest, ASavedUserBlockIsListedAtOnce)
{
    {
        QJEditWindow window(editDisplayLoader(), document);
        window.setGeometry(40, 40, 1200, 800);
        ASSERT_TRUE(window.resolve());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const ShownPage pictures = showPage(window, 3);
        ASSERT_NE(pictures.surface, nullptr);
        QTest::keyClick(pictures.surface, Qt::Key_Down);
        const auto saveAs = [&](const QString &title) {
            QAbstractButton *save = pictures.enabledButton("saveButton");
            ASSERT_NE(save, nullptr);
            fillTheSaveSheetWhenShown(title, QStringLiteral("Pictures of stones"));
            QTest::mouseClick(save, Qt::LeftButton);
            QWidget *alert = nullptr;
            ASSERT_TRUE(QTest::qWaitFor([&] { return (alert = shownWindowTitled(QStringLiteral("Cairn Saved"))); }, 5000));
            alert->close();
        };
        const auto listed = [](QWidget *blocks, const QString &title) {
            return QTest::qWaitFor([&] {
                return tileTitled(blocks, title) && groupTitled(blocks, QStringLiteral("User Cairns"));
            }, 5000);
        };

        saveAs(QStringLiteral("Stone Gallery"));
        QTest::keyClick(pictures.surface, Qt::Key_S);
        QWidget *blocks = shownWindowTitled(QStringLiteral("Cairn Elements"));
        ASSERT_NE(blocks, nullptr);
        EXPECT_TRUE(listed(blocks, QStringLiteral("Stone Gallery"))) << "opened after the save";

        saveAs(QStringLiteral("Stone Wall"));
        ASSERT_TRUE(blocks->isVisible());
        EXPECT_TRUE(listed(blocks, QStringLiteral("Stone Wall"))) << "open during the save";
        if (const QString keep = qEnvironmentVariable("CAIRNS_USER_BLOCK_SCREENSHOT"); !keep.isEmpty())
            blocks->grab().save(keep);
        QTest::keyClick(childOfClass(blocks, "QJPopoverPointView"), Qt::Key_Escape);
    }
    QDir(QFileInfo(userBlock).path() + QStringLiteral("/Stone Wall.cairn")).removeRecursively();
    document.close();
}

} // namespace
