#include "QJEditDisplayLoader.h"
#include "QJEditWindow.h"
#include "QJFrameworkLoader.h"
#include "document/QJSiteDocument.h"
#include "support/QJPixelColour.h"

#include <QAction>
#include <QDir>
#include <QListWidget>
#include <QMenuBar>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QJFrameworkLoader &loader()
{
    return editDisplayLoader();
}

// The sample site made into a document as a user would.
QString sampleDocument(const QTemporaryDir &folder)
{
    const QString path = folder.filePath(QStringLiteral("sample.cairnssite"));
    QProcess cairns;
    cairns.start(QStringLiteral(CAIRNS_BINARY_DIR "/bin/cairns"),
                 {QStringLiteral("site"), QStringLiteral("new"), path, QStringLiteral("--from"),
                  qEnvironmentVariable("CAIRNS_SOURCE_DIR") + QStringLiteral("/examples/site")});
    EXPECT_TRUE(cairns.waitForFinished(60000));
    EXPECT_EQ(cairns.exitCode(), 0) << cairns.readAllStandardError().toStdString();
    return path;
}

// The web view inside a page's editing view. The test reaches it by class
// name only: linking the web engine here would put its own copies of the
// standard library's templates (built without type information) ahead of the
// framework's.
QWidget *previewOf(QWidget &window, int pageRow)
{
    QWidget *host = window.findChild<QWidget *>(QStringLiteral("editorHost%1").arg(pageRow));
    if (!host)
        return nullptr;
    for (auto *widget : host->findChildren<QWidget *>()) {
        if (widget->inherits("QWebEngineView"))
            return widget;
    }
    return nullptr;
}

// Waits until the shown page's preview finished loading.
QWidget *waitForPreview(QWidget &window, int pageRow)
{
    QWidget *view = previewOf(window, pageRow);
    EXPECT_NE(view, nullptr);
    if (!view)
        return nullptr;
    // The load is posted when the page is selected: it may have finished already.
    QSignalSpy loaded(view, SIGNAL(loadFinished(bool)));
    if (view->property("url").toUrl().isEmpty()) {
        EXPECT_TRUE(loaded.wait(30000));
    }
    return view;
}

// Makes the sample document in the folder and opens it.
void openSampleDocument(const QTemporaryDir &folder, QJSiteDocument &document)
{
    ASSERT_TRUE(document.resolve());
    ASSERT_TRUE(document.open(sampleDocument(folder))) << document.errorString().toStdString();
}

void showWindow(QJEditWindow &window)
{
    ASSERT_TRUE(window.resolve());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
}

TEST(QJEditWindowDisplayTest, ShowsEachPageLiveAndSaves)
{
    QTemporaryDir folder;
    QJSiteDocument document(loader());
    ASSERT_NO_FATAL_FAILURE(openSampleDocument(folder, document));
    const QString path = document.path();
    {
        QJEditWindow window(loader(), document);
        ASSERT_NO_FATAL_FAILURE(showWindow(window));
        auto *pages = window.findChild<QListWidget *>(QStringLiteral("pageList"));
        ASSERT_EQ(pages->count(), 3);
        EXPECT_EQ(pages->item(0)->text(), QStringLiteral("Home"));
        EXPECT_EQ(pages->item(1)->text(), QStringLiteral("About us"));
        EXPECT_EQ(pages->item(2)->text(), QStringLiteral("Raw HTML"));

        window.selectPage(0);
        QWidget *home = waitForPreview(window, 0);
        ASSERT_NE(home, nullptr);
        window.selectPage(1);
        QWidget *about = waitForPreview(window, 1);
        ASSERT_NE(about, nullptr);
        QTest::qWait(300);
        const QImage shot = window.grab().toImage();
        if (const QString keep = qEnvironmentVariable("CAIRNS_EDIT_SCREENSHOT"); !keep.isEmpty())
            shot.save(keep);

        window.selectPage(0);
        EXPECT_EQ(previewOf(window, 0), home)
            << "a page's editing view is kept";

        EXPECT_TRUE(window.save());
        EXPECT_FALSE(window.isWindowModified());
        EXPECT_TRUE(window.windowTitle().startsWith(QLatin1String("sample")));
    }
    document.close();

    // The saved document opens again with all its pages.
    QJSiteDocument reopened(loader());
    ASSERT_TRUE(reopened.resolve());
    ASSERT_TRUE(reopened.open(path));
    EXPECT_EQ(reopened.pages().size(), 3);
    reopened.close();
}

// The pixels of the selection's frame in a screenshot of the window.
int selectionFramePixels(QWidget &window)
{
    const QImage shot = window.grab().toImage();
    int count = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x)
            count += isColour(shot.pixel(x, y), QColor(0, 120, 255));
    }
    return count;
}

// The editor's smoke test, run by both word sizes' builds: a page opens in the
// window and a click on one of its blocks selects it, which draws its frame.
TEST(QJEditWindowDisplayTest, AClickInAShownPageSelectsABlock)
{
    QTemporaryDir folder;
    QJSiteDocument document(loader());
    ASSERT_NO_FATAL_FAILURE(openSampleDocument(folder, document));
    QJEditWindow window(loader(), document);
    ASSERT_NO_FATAL_FAILURE(showWindow(window));
    window.selectPage(0);
    QWidget *preview = waitForPreview(window, 0);
    ASSERT_NE(preview, nullptr);
    QTest::qWait(300);
    ASSERT_EQ(selectionFramePixels(window), 0) << "nothing is selected before the click";

    // Down the middle of the preview until a click lands on a block (the page
    // may start with a margin or a heading outside any block).
    const QRect area(preview->mapTo(&window, QPoint(0, 0)), preview->size());
    bool selected = false;
    for (int y = area.top() + 30; !selected && y < area.bottom() - 10; y += 40) {
        const QPoint at(area.center().x(), y);
        QWidget *target = window.childAt(at);
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&window, at));
        selected = QTest::qWaitFor([&] { return selectionFramePixels(window) > 0; }, 2000);
    }
    EXPECT_TRUE(selected) << "no click in the page drew a selection frame";
}

} // namespace
