/*
 * Builds a plain-text report of a block definition by streaming its fields from a QJSlice into a
 * QTextStream over a QString. reportForPath first checks the folder with bundleFolderProblem, then
 * reads the bundle with QJSlice::sliceWithPath and passes it to reportForSlice. reportForSlice
 * writes identity and flags itself and leaves lists, templates and properties to local helpers.
 * describeValue serves the property section for defaults and for entries that are not definitions.
 */
#include "kit/QJBlockReport.h"

#include "kit/QJPropertyDefinition.h"
#include "kit/QJSlice.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace {

// This marker is printed for a null text or a missing list, while an empty text prints as nothing.
const QString none = QStringLiteral("(none)");

QString orNone(const QString &text)
{
    return text.isNull() ? none : text;
}

QString yesNo(bool flag)
{
    return flag ? QStringLiteral("YES") : QStringLiteral("NO");
}

// Template texts are indented under their heading, one line per line.
QString indented(const QString &text, const QString &indent)
{
    QString out;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // split leaves a trailing empty element after a final newline, and dropping it avoids an
        // extra blank indented line. For example, "a\nb\n" gives "a", "b" and "" and writes two
        // lines.
        if (i == lines.size() - 1 && lines[i].isEmpty())
            break;
        out += indent + lines[i] + QLatin1Char('\n');
    }
    return out;
}

void writeList(QTextStream &out, const char *title, const std::optional<QStringList> &list)
{
    out << "  " << title << ": ";
    // A missing list prints "(none)", while an empty one prints its count of 0.
    if (!list) {
        out << none << '\n';
        return;
    }
    out << list->size() << '\n';
    for (const QString &item : *list)
        out << "    " << item << '\n';
}

void writeTemplates(QTextStream &out, const QJSlice &slice, bool texts)
{
    using Getter = QString (QJSlice::*)() const;
    // Each row holds one template language with pointers to the QJSlice getters for its three
    // scopes, so the loops below print 12 lines in a fixed order.
    const struct {
        const char *name;
        Getter each, page, site;
    } types[] = {
        {"html", &QJSlice::htmlEach, &QJSlice::htmlPage, &QJSlice::htmlSite},
        {"css", &QJSlice::cssEach, &QJSlice::cssPage, &QJSlice::cssSite},
        {"js", &QJSlice::jsEach, &QJSlice::jsPage, &QJSlice::jsSite},
        {"php", &QJSlice::phpEach, &QJSlice::phpPage, &QJSlice::phpSite},
    };
    out << "Templates:\n";
    for (const auto &type : types) {
        const std::pair<const char *, Getter> scopes[] = {{"each", type.each}, {"page", type.page}, {"site", type.site}};
        for (const auto &[scope, getter] : scopes) {
            const QString text = (slice.*getter)();
            out << "  " << type.name << ' ' << scope << ": ";
            // A null text counts as absent. An empty one shows "0 characters" and no body even
            // when texts are asked for.
            if (text.isNull()) {
                out << none << '\n';
            } else if (!texts || text.isEmpty()) {
                out << text.size() << " characters\n";
            } else {
                out << text.size() << " characters\n" << indented(text, QStringLiteral("    | "));
            }
        }
    }
    const std::pair<const char *, std::optional<QVariantList>> files[] = {
        {"each", slice.filesEach()}, {"page", slice.filesPage()}, {"site", slice.filesSite()}};
    for (const auto &[scope, entries] : files) {
        out << "  file " << scope << ": ";
        if (!entries) {
            out << none << '\n';
            continue;
        }
        out << entries->size() << '\n';
        for (const QVariant &entry : *entries) {
            const QVariantMap map = entry.toMap();
            // This takes the "fileName" key and falls back to "filename" when the first is absent.
            // An entry that is not a map converts to an empty map and prints an empty name.
            out << "    " << map.value(QStringLiteral("fileName"), map.value(QStringLiteral("filename"))).toString()
                << '\n';
        }
    }
}

void writeProperties(QTextStream &out, const QJSlice &slice)
{
    const std::optional<QVariantList> properties = slice.properties();
    out << "Properties: ";
    if (!properties) {
        out << none << '\n';
        return;
    }
    out << properties->size() << '\n';
    for (const QVariant &entry : *properties) {
        const auto definition = QJPropertyDefinition::fromValue(entry);
        // An entry that QJPropertyDefinition::fromValue cannot read is still listed, so the count
        // above matches the lines below.
        if (!definition) {
            out << "  (not a definition: " << QJBlockReport::describeValue(entry) << ")\n";
            continue;
        }
        const QString identifier = definition->identifier();
        // With no identifier, this prints fixed placeholder texts for the name and key path
        // instead of asking the definition for its key path.
        out << "  " << (identifier.isNull() ? QStringLiteral("(none: the node's number)") : identifier)
            << "  type " << orNone(definition->type())
            << "  key path " << (identifier.isNull() ? QStringLiteral("custom.<node number>") : definition->keyPath())
            << "  default " << QJBlockReport::describeValue(definition->defaultValue()) << '\n';
    }
}

} // namespace

QString QJBlockReport::describeValue(const QVariant &value)
{
    // Switches on the stored type. An invalid QVariant gives "(none)", containers and byte arrays
    // show only their sizes, and other types fall back to QVariant::toString, which is empty for
    // types it cannot convert.
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return none;
    case QMetaType::QString:
        // The quotes make an empty text visible as "" rather than as a blank.
        return QLatin1Char('"') + value.toString() + QLatin1Char('"');
    case QMetaType::Bool:
        return yesNo(value.toBool());
    case QMetaType::QVariantList:
        return QStringLiteral("a list of %1").arg(value.toList().size());
    case QMetaType::QVariantMap:
        return QStringLiteral("a dictionary of %1").arg(value.toMap().size());
    case QMetaType::QByteArray:
        return QStringLiteral("%1 bytes").arg(value.toByteArray().size());
    default:
        return value.toString();
    }
}

QString QJBlockReport::reportForSlice(const QJSlice &slice, bool templateTexts)
{
    QString text;
    // The stream writes into `text`, and the flush at the end puts any buffered output into the
    // string before it is returned.
    QTextStream out(&text);
    // title, subtitle and type print as they are, so a null one shows as empty rather than as
    // "(none)".
    out << "Block: " << slice.path() << '\n'
        << "  uid: " << orNone(slice.uid()) << '\n'
        << "  title: " << slice.title() << '\n'
        << "  subtitle: \"" << slice.subtitle() << "\"\n"
        << "  type: " << slice.type() << '\n'
        << "  group: " << orNone(slice.group()) << '\n'
        << "  version: " << orNone(slice.version()) << "  build: " << orNone(slice.buildNumber()) << '\n'
        << "  feed: " << orNone(slice.feedURL()) << '\n'
        << "  help: " << orNone(slice.helpURL()) << '\n'
        << "  info: " << orNone(slice.infoURL()) << '\n'
        << "  API versions: " << slice.minAPIVersion() << " to " << slice.maxAPIVersion()
        << (slice.usable() ? " (usable)" : " (not usable)") << '\n'
        << "  hidden: " << yesNo(slice.hidden()) << "  removable: " << yesNo(slice.uninstallable())
        << "  needs update: " << yesNo(slice.needsUpdate()) << '\n'
        << "  javascriptLib: " << orNone(slice.javascriptLib())
        << "  javascriptClosure: " << yesNo(slice.javascriptClosure()) << '\n'
        << "  requiresPhp: " << yesNo(slice.requiresPhp()) << "  requiresPhpSession: "
        << yesNo(slice.requiresPhpSession()) << "  requiresPhpBuffer: " << yesNo(slice.requiresPhpBuffer()) << '\n'
        << "Icons:\n"
        << "  library image: " << orNone(slice.imagePath()) << '\n'
        << "  58: " << orNone(slice.imagePath58()) << '\n'
        << "  50: " << orNone(slice.imagePath50()) << '\n'
        << "Files:\n"
        << "  resources: " << orNone(slice.resourcePath()) << '\n';
    writeList(out, "assets", slice.assets());
    writeList(out, "site assets", slice.siteAssets());
    writeList(out, "images", slice.images());
    // media and cairns print only their sizes, and userData prints its byte count unless it is
    // null.
    out << "  media: " << (slice.media() ? QString::number(slice.media()->size()) : none) << '\n'
        << "  saved tree (cairns): " << (slice.cairns() ? QString::number(slice.cairns()->size()) : none) << '\n'
        << "  saved node (cairn.dat): "
        << (slice.userData().isNull() ? none : QStringLiteral("%1 bytes").arg(slice.userData().size())) << '\n';
    writeTemplates(out, slice, templateTexts);
    writeProperties(out, slice);
    out.flush();
    return text;
}

QString QJBlockReport::bundleFolderProblem(const QString &path)
{
    const QFileInfo info(path);
    // The checks run from the most basic to the least, so the message names the first thing wrong.
    if (!info.exists())
        return QStringLiteral("no such block bundle: %1").arg(path);
    if (!info.isDir())
        return QStringLiteral("%1 is not a block bundle folder").arg(path);
    // Any entry at the definition's place makes a bundle: reading it, safely,
    // is the bundle reader's work.
    const QFileInfo definition(QDir(path).filePath(QStringLiteral("Contents/Info.plist")));
    // isSymLink catches a dangling link, for which exists() is false because exists() follows the
    // link.
    if (definition.exists() || definition.isSymLink())
        return QString();
    // A folder holding *.cairn sub-folders gets a hint naming the first one in entryList's order.
    const QStringList bundles = QDir(path).entryList({QStringLiteral("*.cairn")}, QDir::Dirs | QDir::NoDotAndDotDot);
    if (!bundles.isEmpty())
        return QStringLiteral("%1 is a block library folder, not a block bundle; give one of its bundles, such as %2")
            .arg(path, QDir(path).filePath(bundles.first()));
    return QStringLiteral("%1 is not a block bundle folder: it has no Contents/Info.plist").arg(path);
}

QString QJBlockReport::reportForPath(const QString &path, bool templateTexts, QString *error)
{
    const QFileInfo info(path);
    // Any non-null problem stops here, before the bundle is read.
    if (const QString problem = bundleFolderProblem(path); !problem.isNull()) {
        if (error)
            *error = problem;
        return QString();
    }
    const std::shared_ptr<QJSlice> slice = QJSlice::sliceWithPath(info.absoluteFilePath());
    if (!slice) {
        // error may be null, in which case the caller sees only the null report.
        if (error)
            *error = QStringLiteral("cannot read the block bundle %1").arg(path);
        return QString();
    }
    return reportForSlice(*slice, templateTexts);
}
