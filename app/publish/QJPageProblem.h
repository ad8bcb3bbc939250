#pragma once

#include "publish/QJSiteDescription.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

// One problem the framework found in a page, as its page entry points answer
// it (a JSON object, see QJCairnsKitPageBuildRoot), and its line in the
// user's terms: the page (title and id), the block (title and uid), the key,
// child or file concerned, and what to do where there is something to do.
struct QJPageProblem
{
    // As the framework names it: "missingBlockType", "undefinedKey",
    // "childWithoutPlace", "refusedFile", "refusedValue", "refusedPicture",
    // "undefinedField", "unfitValue";
    // "log" (or any other) for a log line, which is shown as it is.
    QString kind;
    QString text;
    QString blockUid;
    QString blockTitle;
    QString element;
    QString key;
    QString value;
    QString expected;
    QString child;
    qsizetype position = -1;
    QString file;
    QString bundle;
    QStringList candidates;

    static QJPageProblem fromJson(const QJsonObject &object);

    // The line for the page, built from `libraries` and the page's template
    // file.
    QString line(const QJPageDescription &page, const QStringList &libraries = {}) const;

    // How a line names the page: ‘page "Home" (id 1)’, or ‘page (id 1)’
    // without a title.
    static QString pageName(const QJPageDescription &page);
    static QString pageName(const QString &id, const QString &title);
};
