/*
 * Reads a site folder's site.plist into a site description and checks its pages before anything is
 * published. read() puts every problem it finds into the caller's list and then drops all pages.
 * check() answers one line per refused id, location or template name. isValidPageID and
 * normalisedLocation are the rules check() applies, since ids and locations become file and folder
 * names.
 */
#include "publish/QJSiteDescription.h"

#include "publish/QJPageCalls.h"
#include "publish/QJPageProblem.h"

#include "QJClosestName.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <algorithm>

namespace {

// A relative path is taken from the base folder and an absolute one is kept, then "." and ".."
// parts are folded: "../lib" from /site gives /lib.
QString resolvedPath(const QDir &base, const QString &path)
{
    return QDir::cleanPath(base.absoluteFilePath(path));
}

// The keys of a site.plist, and of each of its page entries.
const QStringList siteKeys = {QStringLiteral("title"), QStringLiteral("libraries"), QStringLiteral("pages")};
const QStringList pageKeys = {QStringLiteral("id"), QStringLiteral("title"), QStringLiteral("location"),
                              QStringLiteral("template")};

// For a key the dictionary lacks, its unknown key nearest to it, as a mistyping:
// ‘; its key "pagse" is unknown (did you mean "pages"?)’; nothing when the key
// is there or no unknown key is near.
QString mistyped(const QJsonObject &dictionary, const QString &missing, const QStringList &known)
{
    if (dictionary.contains(missing))
        return QString();
    QStringList unknown = dictionary.keys();
    unknown.removeIf([&](const QString &key) { return known.contains(key); });
    const QString typed = QJClosestName::closest(missing, unknown);
    // The candidates are the keys the dictionary holds that are not known keys, so a real key is
    // never offered as the mistyping; a null answer means none is near enough.
    if (typed.isNull())
        return QString();
    return QStringLiteral("; its key \"%1\" is unknown%2").arg(typed, QJClosestName::suggestion(typed, {missing}));
}

} // namespace

QJSiteDescription QJSiteDescription::read(const QJPageCalls &calls, const QString &siteFolder, QStringList *errors)
{
    QJSiteDescription site;
    site.isWholeSite = true;
    site.folder = QDir::cleanPath(QFileInfo(siteFolder).absoluteFilePath());
    const QDir folder(siteFolder);
    const QString plistPath = folder.filePath(QStringLiteral("site.plist"));
    QFile file(plistPath);
    if (!file.open(QIODevice::ReadOnly)) {
        errors->append(QStringLiteral("cannot read %1: %2").arg(plistPath, file.errorString()));
        return site;
    }
    // plistPath is set only once the file opens, so a site whose plist cannot be read names no
    // plist in check()'s lines.
    site.plistPath = plistPath;
    QString problem;
    const QJsonValue plist = calls.propertyList(file.readAll(), &problem);
    // Anything but a dictionary at the top, including bytes the parser rejects, ends the read with
    // no pages; the parser's own text is appended when it gives one.
    if (!plist.isObject()) {
        errors->append(QStringLiteral("%1 is no property-list dictionary%2")
                           .arg(plistPath, problem.isEmpty() ? QString() : QStringLiteral(": ") + problem));
        return site;
    }
    const QJsonObject object = plist.toObject();
    site.title = object.value(QStringLiteral("title")).toString();
    // A library entry must be a non-empty string; a bad one is reported and the rest are still
    // read, though the error later empties the page list.
    for (const QJsonValue &library : object.value(QStringLiteral("libraries")).toArray()) {
        if (library.isString() && !library.toString().isEmpty())
            site.libraries << resolvedPath(folder, library.toString());
        else
            errors->append(QStringLiteral("%1: a library entry is no folder path").arg(plistPath));
    }
    const QJsonValue pages = object.value(QStringLiteral("pages"));
    if (!pages.isArray() || pages.toArray().isEmpty()) {
        errors->append(QStringLiteral("%1: no \"pages\" list%2")
                           .arg(plistPath, mistyped(object, QStringLiteral("pages"), siteKeys)));
        return site;
    }
    for (const QJsonValue &entry : pages.toArray()) {
        const QJsonObject page = entry.toObject();
        // A numeric id such as 12 becomes "12"; any other value that is no string gives an empty
        // id, which check() refuses.
        const QJsonValue id = page.value(QStringLiteral("id"));
        // An empty template name stays empty instead of resolving to the site folder itself, so
        // check() can report it as unnamed.
        const QString templateFile = page.value(QStringLiteral("template")).toString();
        // A numeric id is read as its digits.
        QJPageDescription description{id.isDouble() ? QString::number(id.toInteger()) : id.toString(),
                                      page.value(QStringLiteral("title")).toString(),
                                      page.value(QStringLiteral("location")).toString(),
                                      templateFile.isEmpty() ? QString() : resolvedPath(folder, templateFile)};
        if (!entry.isObject()) {
            errors->append(QStringLiteral("%1: a page entry is no dictionary").arg(plistPath));
            continue;
        }
        // A page is refused without its id or template file: a mistyped key says why.
        for (const QString &required : {QStringLiteral("id"), QStringLiteral("template")}) {
            // A line is added only when a near unknown key exists; a plainly absent id or template
            // is left to check(). The page is named by its id when it has one, else as "a page
            // entry".
            if (const QString typo = mistyped(page, required, pageKeys); !typo.isEmpty())
                errors->append(QStringLiteral("%1: %2 has no \"%3\"%4")
                                   .arg(plistPath,
                                        page.contains(QStringLiteral("id")) ? QJPageProblem::pageName(description)
                                                                            : QStringLiteral("a page entry"),
                                        required, typo));
        }
        site.pages << description;
    }
    // Any error from this read, whether about a library, the pages list or one entry, leaves no
    // pages; so does a line already in *errors when the call began.
    if (!errors->isEmpty())
        site.pages.clear();
    return site;
}

QStringList QJSiteDescription::check() const
{
    QStringList errors;
    QSet<QString> ids;
    QSet<QString> locations;
    // Each line names the page, and the site.plist it is listed in.
    const QString in = plistPath.isEmpty() ? QString() : QStringLiteral(" in ") + plistPath;
    for (const QJPageDescription &page : pages) {
        const QString name = QJPageProblem::pageName(page) + in;
        // A refused id is never also reported as a duplicate: each page with a refused id gets the
        // refused line.
        if (!isValidPageID(page.id))
            errors << QStringLiteral("%1: the id is refused: use ASCII letters, digits, \"_\" and \"-\"").arg(name);
        else if (ids.contains(page.id))
            errors << QStringLiteral("%1: the id is used by another page").arg(name);
        ids.insert(page.id);
        // Locations are compared once normalised, so "docs" and "docs/" collide; two pages at "",
        // the output folder itself, collide too.
        const QString location = normalisedLocation(page.location);
        if (location.isNull())
            errors << QStringLiteral("%1: the location \"%2\" is refused: it must be relative, without empty, \".\" or "
                                     "\"..\" parts")
                          .arg(name, page.location);
        else if (locations.contains(location))
            errors << QStringLiteral("%1: the location \"%2\" is used by another page").arg(name, page.location);
        locations.insert(location);
        if (page.templatePath.isEmpty())
            errors << QStringLiteral("%1: no template file is named").arg(name);
    }
    return errors;
}

bool QJSiteDescription::isValidPageID(const QString &id)
{
    // The empty id is refused on its own, since all_of holds for an empty range.
    if (id.isEmpty())
        return false;
    return std::all_of(id.begin(), id.end(), [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
               || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') || c == QLatin1Char('-');
    });
}

QString QJSiteDescription::normalisedLocation(const QString &location)
{
    // An empty location is answered as a non-null empty string, so callers can tell it, the output
    // folder, from a refused one.
    if (location.isEmpty())
        return QStringLiteral("");
    QString trimmed = location;
    // Only one trailing "/" is removed: "docs//" becomes "docs/", whose last part is empty and
    // refused below.
    if (trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    // "/" alone chops to "", which passes this test but splits into one empty part and is refused
    // below.
    if (trimmed.startsWith(QLatin1Char('/')) || trimmed.contains(QLatin1Char('\\')) || trimmed.contains(QChar(0)))
        return QString();
    const QStringList components = trimmed.split(QLatin1Char('/'));
    for (const QString &component : components) {
        if (component.isEmpty() || component == QLatin1String(".") || component == QLatin1String(".."))
            return QString();
    }
    return trimmed;
}
