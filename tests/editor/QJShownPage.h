#pragma once

#include "QJFakePreviewSurface.h"
#include "editor/controllers/QJCairnsKitPluginViews.h"
#include "editor/controllers/QJLibraryPopovers.h"
#include "foundation/QJUserDefaults.h"
#include "page/QJCairnsKitPlugin.h"

#include <QWidget>

#include <memory>

// A page's editor shown in a window of its own, with in-memory defaults and a
// plain widget for the preview. On leaving, the shared popovers go too.
class QJShownPage
{
public:
    explicit QJShownPage(const QRect &geometry)
    {
        QJUserDefaults::setStandard(QJUserDefaults::makeInMemory());
        QJCairnsKitPluginViews::install([](QWidget *parent) { return new QJFakePreviewSurface(parent); });
        page = QJCairnsKitPlugin::make();
        window = static_cast<QWidget *>(page->userInteractionAndEditingView());
        window->setGeometry(geometry);
        window->show();
        views = QJCairnsKitPluginViews::of(page.get());
    }
    ~QJShownPage()
    {
        QJLibraryPopovers::releaseAll();
        page.reset();
        QJPageViews::setFactory(nullptr);
        QJUserDefaults::setStandard(nullptr);
    }

    std::shared_ptr<QJCairnsKitPlugin> page;
    QWidget *window = nullptr;
    QJCairnsKitPluginViews *views = nullptr;
};
