#pragma once

// What the framework hands the loader when it publishes: a page's output
// (QJPagePublishOutput) and a block type's site-wide output
// (QJSitePublishOutput). Both sides include this header: the framework fills a
// struct and writes it as JSON across the C boundary, the loader reads it back
// into the same struct once. Each field's JSON key is written once, in the
// struct's field list, and both directions walk that list. Qt Core only.

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// A file a block type names, with the resources folder of that block type: the
// loader refuses a file whose real path leads out of that folder.
struct QJPublishFile
{
    QString source;
    QString folder;
};

namespace QJPublishJson {

// A null text is left out, so the reader can tell "none" from "".
inline void write(QJsonObject &object, const char *key, const QString &value)
{
    if (!value.isNull())
        object.insert(QLatin1String(key), value);
}

inline void write(QJsonObject &object, const char *key, bool value)
{
    object.insert(QLatin1String(key), value);
}

inline void write(QJsonObject &object, const char *key, const QStringList &value)
{
    object.insert(QLatin1String(key), QJsonArray::fromStringList(value));
}

inline void write(QJsonObject &object, const char *key, const QList<QJPublishFile> &files)
{
    QJsonArray array;
    for (const QJPublishFile &file : files)
        array.append(QJsonObject{{QStringLiteral("source"), file.source}, {QStringLiteral("folder"), file.folder}});
    object.insert(QLatin1String(key), array);
}

inline void read(const QJsonObject &object, const char *key, QString &value)
{
    const QJsonValue found = object.value(QLatin1String(key));
    value = found.isString() ? found.toString() : QString();
}

inline void read(const QJsonObject &object, const char *key, bool &value)
{
    value = object.value(QLatin1String(key)).toBool();
}

inline void read(const QJsonObject &object, const char *key, QStringList &value)
{
    value.clear();
    for (const QJsonValue &item : object.value(QLatin1String(key)).toArray())
        value << item.toString();
}

inline void read(const QJsonObject &object, const char *key, QList<QJPublishFile> &files)
{
    files.clear();
    for (const QJsonValue &item : object.value(QLatin1String(key)).toArray()) {
        const QJsonObject file = item.toObject();
        files << QJPublishFile{file.value(QStringLiteral("source")).toString(),
                               file.value(QStringLiteral("folder")).toString()};
    }
}

inline void write(QJsonObject &object, const char *key, const QList<QJsonObject> &objects)
{
    QJsonArray array;
    for (const QJsonObject &item : objects)
        array.append(item);
    object.insert(QLatin1String(key), array);
}

inline void read(const QJsonObject &object, const char *key, QList<QJsonObject> &objects)
{
    objects.clear();
    for (const QJsonValue &item : object.value(QLatin1String(key)).toArray())
        objects << item.toObject();
}

// The JSON form of a struct that lists its fields with fields(self, visit).
template <class Output>
QJsonObject toJson(const Output &output)
{
    QJsonObject object;
    Output::fields(output, [&](const char *key, const auto &value) { write(object, key, value); });
    return object;
}

template <class Output>
Output fromJson(const QJsonObject &object)
{
    Output output;
    Output::fields(output, [&](const char *key, auto &value) { read(object, key, value); });
    return output;
}

} // namespace QJPublishJson

// Everything one page's publish gives, but its content: the content (megabytes
// of markup) crosses as its own UTF-8 text and the loader keeps it in
// `content`, which the JSON form leaves out.
struct QJPagePublishOutput
{
    // The page-scope HTML of the page's block types.
    QString pageHTML;
    // The page's style sheet (page CSS, then each block's), script and PHP;
    // null when there is none.
    QString css;
    QString js;
    QString php;
    bool needsJQuery = false;
    bool needsJQueryUI = false;
    bool needsMooTools = false;
    bool needsJavascript = false;
    bool requiresPhp = false;
    bool requiresPhpSession = false;
    bool requiresPhpBuffer = false;
    // Files the block types name: assets and "each" and "page" files go to the
    // page's files folder, site assets to the shared folder.
    QList<QJPublishFile> assets;
    QList<QJPublishFile> siteAssets;
    QList<QJPublishFile> filesEach;
    QList<QJPublishFile> filesPage;
    // The page's temporary files folder (its generated images); null when none.
    QString tempFilesDirectory;
    QString relativeDocRoot;
    QString filesFolderName;
    QString cssFileName;
    QString jsFileName;
    QString phpFileName;
    // The framework's published style sheets.
    QStringList styleSheets;
    // The runtime that the page's cloud snippets call, for the loader to copy
    // beside the style sheets; null when the page has no cloud content.
    QString cloudPhp;
    // The uids of the page's block types that have "site" templates or files,
    // in the page's order, each once.
    QStringList siteBlockTypes;
    // Block types the page names that no library holds: the page cannot be
    // published as its author made it.
    QStringList missingBlockTypes;
    // The problems found while rendering, each once (src/foundation/QJProblem.h).
    QList<QJsonObject> problems;

    // Not in the JSON form: see above.
    std::shared_ptr<const char> content;

    template <class Self, class Visit>
    static void fields(Self &self, Visit &&visit)
    {
        visit("pageHTML", self.pageHTML);
        visit("css", self.css);
        visit("js", self.js);
        visit("php", self.php);
        visit("needsJQuery", self.needsJQuery);
        visit("needsJQueryUI", self.needsJQueryUI);
        visit("needsMooTools", self.needsMooTools);
        visit("needsJavascript", self.needsJavascript);
        visit("requiresPhp", self.requiresPhp);
        visit("requiresPhpSession", self.requiresPhpSession);
        visit("requiresPhpBuffer", self.requiresPhpBuffer);
        visit("assets", self.assets);
        visit("siteAssets", self.siteAssets);
        visit("filesEach", self.filesEach);
        visit("filesPage", self.filesPage);
        visit("tempFilesDirectory", self.tempFilesDirectory);
        visit("relativeDocRoot", self.relativeDocRoot);
        visit("filesFolderName", self.filesFolderName);
        visit("cssFileName", self.cssFileName);
        visit("jsFileName", self.jsFileName);
        visit("phpFileName", self.phpFileName);
        visit("styleSheets", self.styleSheets);
        visit("cloudPhp", self.cloudPhp);
        visit("siteBlockTypes", self.siteBlockTypes);
        visit("missingBlockTypes", self.missingBlockTypes);
        visit("problems", self.problems);
    }
};

// A block type's "site" templates, each rendered once for the whole site, and
// its "site" files. A text is null when the block type has no such template,
// or an empty one.
struct QJSitePublishOutput
{
    QString html;
    QString css;
    QString js;
    QString php;
    QList<QJPublishFile> files;
    QList<QJsonObject> problems;

    bool isEmpty() const { return html.isEmpty() && css.isEmpty() && js.isEmpty() && php.isEmpty() && files.isEmpty(); }

    template <class Self, class Visit>
    static void fields(Self &self, Visit &&visit)
    {
        visit("html", self.html);
        visit("css", self.css);
        visit("js", self.js);
        visit("php", self.php);
        visit("files", self.files);
        visit("problems", self.problems);
    }
};
