#pragma once

#include "framework/QJPublishProblem.h"
#include "publish/QJSiteDescription.h"

#include <QString>
#include <QStringList>

// One problem the framework found in a page, as its page entry points hand
// it over (framework/QJPublishProblem.h), and its line in the user's terms:
// the page (title and id), the block (title and uid), the key, child or file
// concerned, and what to do where there is something to do. A problem of the
// kind Log is shown as its log line is.
struct QJPageProblem : QJPublishProblem
{
    QJPageProblem() = default;
    QJPageProblem(const QJPublishProblem &found) : QJPublishProblem(found) {}

    // The line for the page, built from `libraries` and the page's template
    // file.
    QString line(const QJPageDescription &page, const QStringList &libraries = {}) const;

    // How a line names the page: ‘page "Home" (id 1)’, or ‘page (id 1)’
    // without a title.
    static QString pageName(const QJPageDescription &page);
    static QString pageName(const QString &id, const QString &title);
};
