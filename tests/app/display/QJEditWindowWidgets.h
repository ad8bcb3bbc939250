#pragma once

#include "support/QJPixelColour.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMainWindow>
#include <QSignalSpy>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

// The editor window's widgets as a test reaches them: by object name, by
// title, or by class name only. Linking the web engine or the editor here
// would put their own copies of the standard library's templates (built
// without type information) ahead of the framework's.

// The first widget of a framework class under a parent.
inline QWidget *childOfClass(QWidget *parent, const char *className)
{
    for (auto *widget : parent->findChildren<QWidget *>()) {
        if (widget->inherits(className))
            return widget;
    }
    return nullptr;
}

// The web view inside a page's editing view.
inline QWidget *previewOf(QWidget &window, int pageRow)
{
    QWidget *host = window.findChild<QWidget *>(QStringLiteral("editorHost%1").arg(pageRow));
    return host ? childOfClass(host, "QWebEngineView") : nullptr;
}

// Waits until the shown page's preview finished loading.
inline QWidget *waitForPreview(QWidget &window, int pageRow)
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

// The shown top-level window of that title; none when it is hidden or missing.
inline QWidget *shownWindowTitled(const QString &title)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->windowTitle() == title && widget->isVisible())
            return widget;
    }
    return nullptr;
}

// The menu bar's item with that text.
inline QAction *menuAction(QMainWindow &window, const QString &text)
{
    for (QAction *menu : window.menuBar()->actions()) {
        if (!menu->menu())
            continue;
        for (QAction *action : menu->menu()->actions()) {
            if (action->text() == text)
                return action;
        }
    }
    return nullptr;
}

// The pixels of the selection's frame in a screenshot of the window.
inline int selectionFramePixels(QWidget &window)
{
    const QImage shot = window.grab().toImage();
    int count = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x)
            count += isColour(shot.pixel(x, y), QColor(0, 120, 255));
    }
    return count;
}
