#include "QJEditDisplayLoader.h"
#include "QJEditWindow.h"
#include "QJFrameworkLoader.h"
#include "QJSampleDocument.h"
#include "document/QJSiteDocument.h"

#include <QAction>
#include <QDir>
#include <QListWidget>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QJFrameworkLoader &loader()
{
    return editDisplayLoader();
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

TEST(QJEditWindowDisplayTest, ShowsEachPageLiveAndSaves)
{
    QTemporaryDir folder;
    const QString path = sampleDocument(folder);
    QJSiteDocument document(loader());
    ASSERT_TRUE(document.resolve());
    ASSERT_TRUE(document.open(path)) << document.errorString().toStdString();
    {
        QJEditWindow window(loader(), document);
        ASSERT_TRUE(window.resolve());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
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

} // namespace
