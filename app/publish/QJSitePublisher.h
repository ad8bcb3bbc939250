#pragma once

#include "publish/QJPublishReport.h"
#include "publish/QJSiteDescription.h"

class QJPageCalls;

// Publishes every page of a site description into an output folder: loads the
// site's block library folders, builds each page's root from its saved
// template, and hands each page to QJPagePublisher. Every input is read and
// checked before anything is written, so a refused input (exit 2) leaves the
// output folder as it was. The block library is emptied again at the end.
class QJSitePublisher
{
public:
    explicit QJSitePublisher(const QJPageCalls &calls) : m_calls(calls) {}

    // Export mode "preview" instead of "publish".
    void setPreview(bool preview) { m_preview = preview; }

    QJPublishReport publish(const QJSiteDescription &site, const QString &outputFolder) const;

private:
    const QJPageCalls &m_calls;
    bool m_preview = false;
};
