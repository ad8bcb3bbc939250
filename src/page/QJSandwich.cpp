/*
 * Moves a page between the host's document store and a working copy kept in a temporary folder.
 * Opening copies the store's files, dictionary and subsandwiches into this object, decodes the
 * page root, settings and properties from the archived "cairns" entry, and compares the saved
 * build with the running one. Saving does the reverse into a new destination folder and builds a
 * new store, throwing QJSandwichException on any failed step. The files map, dictionary, folder
 * URLs and log are shared by both paths. A store must be made through make() or
 * sandwichWithRMSandwich() before it is saved, and cleanup() removes both folders.
 */
#include "page/QJSandwich.h"


#include "foundation/NSString.h"
#include "foundation/NSURL.h"
#include "foundation/QJKeyedArchiver.h"
#include "foundation/QJKeyedUnarchiver.h"
#include "foundation/QJVariantKind.h"
#include "host/QJStyledTextCoding.h"
#include "page/QJSandwichException.h"
#include "nodes/QJTopNode.h"

#include <QFile>

namespace {

// Operation names that tag the log lines and failures of the three entry points.
const char *const initOperation = "QJSandwich::init";
const char *const openOperation = "QJSandwich::initWithRMSandwich";
const char *const saveOperation = "QJSandwich::RMSandwichWithType";

// The "cairns" entry holds the archived page bytes and "version" holds the build number written at
// save.
const QString cairnsKey = QStringLiteral("cairns");
const QString versionKey = QStringLiteral("version");
const QString logFileName = QStringLiteral("log.txt");
const QString separator = QStringLiteral("------------------------------------------------------------------------");

// Only a real QVariantMap counts; any other value, including an invalid one, gives none rather
// than an empty map, so an absent entry stays distinct from an empty one.
std::optional<QVariantMap> mapValue(const QVariant &value)
{
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value.toMap();
}

// The inverse of mapValue: none becomes an invalid QVariant, so the archiver writes nothing for an
// absent map.
QVariant mapVariant(const std::optional<QVariantMap> &map)
{
    return map ? QVariant(*map) : QVariant();
}

// The saved build, when the entry holds a number; a string, even a numeric
// one, and a boolean count as absent.
std::optional<qint64> savedBuild(const QVariant &version)
{
    const QJVariantKind::Kind kind = QJVariantKind::of(version);
    if (kind == QJVariantKind::Integer || kind == QJVariantKind::Real)
        return version.toLongLong();
    return std::nullopt;
}

} // namespace

// Answers null when init() fails, so a caller never holds a store without a working folder.
std::shared_ptr<QJSandwich> QJSandwich::make()
{
    auto sandwich = std::make_shared<QJSandwich>();
    return sandwich->init() ? sandwich : nullptr;
}

// Answers null only when no working folder can be made; a null or empty source store still gives a
// usable, empty copy.
std::shared_ptr<QJSandwich> QJSandwich::sandwichWithRMSandwich(const std::shared_ptr<RMSandwich> &sandwich,
                                                               const QString &versionText, int build)
{
    auto store = std::make_shared<QJSandwich>();
    return store->initWithRMSandwich(sandwich, versionText, build) ? store : nullptr;
}

// Resets every map and starts a fresh log; an empty URL from createTempDir is logged and reported
// as failure.
bool QJSandwich::init()
{
    m_log.clear();
    logBanner(QStringLiteral("Init"));
    m_dictionary.clear();
    m_files.clear();
    m_subsandwiches.clear();
    m_url = createTempDir();
    if (m_url.isEmpty()) {
        logLine(initOperation, QStringLiteral("nil url"));
        return false;
    }
    return true;
}

bool QJSandwich::initWithRMSandwich(const std::shared_ptr<RMSandwich> &sandwich, const QString &versionText,
                                    int build)
{
    m_log.clear();
    logOpenStamp(versionText, build);

    m_dictionary.clear();
    m_files.clear();
    m_subsandwiches.clear();
    m_url = createTempDir();
    if (m_url.isEmpty()) {
        logLine(openOperation, QStringLiteral("nil url"));
        return false;
    }

    logBanner(QStringLiteral("copy files to qjSandwich"));
    m_originalSandwich = sandwich;
    // A null store yields no files, an empty dictionary and no subsandwiches, and opening still
    // succeeds.
    const RMSandwichFilling::Files files = sandwich ? sandwich->files() : RMSandwichFilling::Files();
    // Each entry maps a file name to a local path; setFile records the file under that name.
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        setFile(NSURL::fileURLWithPath(it.value()), it.key());

    logBanner(QStringLiteral("copy dictionary to qjSandwich"));
    m_dictionary = sandwich ? sandwich->mutableDictionary() : QVariantMap();

    logBanner(QStringLiteral("unarchive cairns data from sandwich"));
    // Must run before the "cairns" entry is removed just below, because it reads the archive from
    // m_dictionary.
    unarchiveCairns();

    // The dictionary keeps only plain entries; each save archives the page again and writes a
    // fresh "cairns" entry.
    m_dictionary.remove(cairnsKey);
    // The saved build stays in m_version, so compareBuilds can read it.
    m_version = m_dictionary.value(versionKey);
    compareBuilds(build);

    logBanner(QStringLiteral("copy subsandwiches to qjSandwich"));
    const RMSandwichFilling::Subsandwiches subsandwiches =
        sandwich ? sandwich->subsandwiches() : RMSandwichFilling::Subsandwiches();
    for (auto it = subsandwiches.cbegin(); it != subsandwiches.cend(); ++it)
        m_subsandwiches.insert(it.key(), it.value());

    loadLog();
    logBanner(QStringLiteral("done creating qjSandwich"));
    return true;
}

void QJSandwich::logOpenStamp(const QString &versionText, int build)
{
    logLine(openOperation, QStringLiteral("--------------------------------- open ---------------------------------"));
    logLine(openOperation, QStringLiteral("- %1").arg(stamp(versionText, build)));
    logLine(openOperation, separator);
}

// A missing "cairns" entry is a new page and not damage; a value that is not bytes, or bytes the
// unarchiver rejects, marks the page damaged and decodes nothing.
void QJSandwich::unarchiveCairns()
{
    m_cairnsDamaged = false;
    const QVariant cairns = m_dictionary.value(cairnsKey);
    if (!cairns.isValid())
        return;
    if (cairns.typeId() != QMetaType::QByteArray) {
        m_cairnsDamaged = true;
        return;
    }
    QJKeyedUnarchiver coder(cairns.toByteArray());
    if (!coder.isValid()) {
        m_cairnsDamaged = true;
        return;
    }
    // Settings and properties decode with the host's value classes; a decoded value that is not a
    // map becomes none.
    m_topProperties = mapValue(coder.decodeObject(QStringLiteral("properties"), QJStyledTextCoding::hostValueClasses()));
    m_topSettings = mapValue(coder.decodeObject(QStringLiteral("settings"), QJStyledTextCoding::hostValueClasses()));
    // The root's own classes decode their subtrees; a root of another class
    // than the page root leaves the page unreadable.
    const auto root = coder.decodeArchivedObject(
        QStringLiteral("root"), QJAcceptedClasses{QStringLiteral("QJTopNode")}.allowSubstitution());
    m_topNode = std::dynamic_pointer_cast<QJTopNode>(root);
    if (!m_topNode && coder.containsValueForKey(QStringLiteral("root")))
        coder.reportProblem(QStringLiteral("the page root is not a QJTopNode"));
    // Every save writes a page root, so an archive that holds objects but names
    // none lost it (a null or missing "root"): damage, or the next save would
    // write an empty page over what is still there.
    else if (!m_topNode && coder.holdsObjects())
        coder.reportProblem(QStringLiteral("the archive names no page root"));
    // The damage flag is whatever the decoder reports as lossy at the end, after any problem
    // reported above.
    m_cairnsDamaged = coder.isLossy();
}

// Nothing happens when the saved build is absent or the running build is 0. With saved 512, build
// 520 only logs the pair; build 500 also logs a failure and shows the fatal log.
void QJSandwich::compareBuilds(int build)
{
    const std::optional<qint64> saved = savedBuild(m_version);
    if (!saved || build == 0)
        return;
    logLine(openOperation,
            QStringLiteral("file saved with Cairns build #%1 opened with build #%2")
                .arg(QString::number(*saved), QString::number(build)));
    if (build < *saved) {
        const QString text = logFailure(openOperation, "initWithRMSandwich: old version");
        displayFatalLog(text);
    }
}

// Example: version "2.1" and build 7 give "- Cairns v2.1 (7) - " followed by the date;
// logOpenStamp adds another "- " in front.
QString QJSandwich::stamp(const QString &versionText, int build)
{
    return QStringLiteral("- Cairns v%1 (%2) - %3").arg(versionText, QString::number(build), stampDate());
}

// Steps, in order: integrity check, snapshot of the files map, destination folder, dictionary with
// build and archive, log stamp, log file, file copies, filling, store. Any failure throws through
// failSave, and m_dictionary itself is never changed.
std::shared_ptr<RMSandwich> QJSandwich::RMSandwichWithType(const QString &type, const QString &versionText, int build)
{
    logBanner(QStringLiteral("creating rmSandwich for save"));
    checkIntegrity();
    // Storing the log below changes the files map; a failed save puts it back.
    const FileMap filesBefore = m_files;

    const QUrl destination = createDestinationDir();
    if (destination.isEmpty())
        failSave(destination, filesBefore, QStringLiteral("nil destination"), "RMSandwichWithType: nil destination");

    QVariantMap dictionary = m_dictionary;
    // The running build is written, so the next open's compareBuilds measures against it.
    dictionary.insert(versionKey, build);
    const QByteArray data = archivedCairnsData();
    if (data.isEmpty())
        failSave(destination, filesBefore, QStringLiteral("nil data"), "RMSandwichWithType: nil data");
    dictionary.insert(cairnsKey, data);

    logLine(saveOperation, separator);
    logLine(saveOperation, QStringLiteral("- %1").arg(stamp(versionText, build)));
    logLine(saveOperation, QStringLiteral("--------------------------------- save ---------------------------------"));

    // The log joins the files under "log.txt" before the files are copied, so it travels with the
    // saved store.
    const QUrl logFile = logURL();
    setFile(logFile, logFileName);
    // The temporary copy is not needed once the store holds the log.
    if (!logFile.isEmpty())
        QFile::remove(logFile.toLocalFile());

    const std::optional<RMSandwichFilling::Files> files = filesForSave(destination);
    if (!files)
        failSave(destination, filesBefore, QStringLiteral("nil files"), "RMSandwichWithType: nil files");

    const std::shared_ptr<RMSandwichFilling> filling = fillingForSave(dictionary, *files, m_subsandwiches);
    if (!filling)
        failSave(destination, filesBefore, QStringLiteral("nil filling"), "RMSandwichWithType: nil filling");
    const std::shared_ptr<RMSandwich> sandwich = sandwichForSave(type, filling);
    if (!sandwich)
        failSave(destination, filesBefore, QStringLiteral("nil sandwich"), "RMSandwichWithType: nil sandwich");

    // The new destination replaces the previous one, whose folder is removed, so only the latest
    // save's folder remains.
    setDestinationUrl(destination);
    m_lastSandwich = sandwich;
    return sandwich;
}

// Restores the files map, logs the reason, removes the destination folder and throws, so it never
// returns to the step that called it.
void QJSandwich::failSave(const QUrl &destination, const FileMap &filesBefore, const QString &name,
                          const char *reasonKey)
{
    m_files = filesBefore;
    const QString reason = logFailure(saveOperation, reasonKey);
    // A failed save leaves no folder behind and the store as it was.
    if (!destination.isEmpty())
        removeStoreFolder(destination);
    throw QJSandwichException(name, reason);
}

// Writes settings, root and properties under their keys; the caller treats empty data as a failed
// save.
QByteArray QJSandwich::archivedCairnsData() const
{
    QJKeyedArchiver coder;
    coder.encodeObject(mapVariant(m_topSettings), QStringLiteral("settings"));
    // The root archives itself through its registered class; a root that cannot
    // is written as none.
    coder.encodeObject(std::dynamic_pointer_cast<QJArchivedObject>(m_topNode), QStringLiteral("root"));
    coder.encodeObject(mapVariant(m_topProperties), QStringLiteral("properties"));
    return coder.finishEncoding();
}

// Names with no current file are skipped, and a failed copy drops that file. Each copy is keyed by
// the copied file's last path component and maps to its local path.
std::optional<RMSandwichFilling::Files> QJSandwich::filesForSave(const QUrl &destination)
{
    RMSandwichFilling::Files files;
    for (const QString &name : m_files.keys()) {
        const QUrl found = urlForFilename(name);
        if (found.isEmpty())
            continue;
        const QUrl copied = copy(found, destination);
        if (!copied.isEmpty())
            files.insert(NSURL::lastPathComponent(copied), copied.toLocalFile());
    }
    return files;
}

std::shared_ptr<RMSandwichFilling> QJSandwich::fillingForSave(const QVariantMap &dictionary,
                                                              const RMSandwichFilling::Files &files,
                                                              const RMSandwichFilling::Subsandwiches &subsandwiches)
{
    return RMSandwichFilling::sandwichFillingWithDictionary(dictionary, files, subsandwiches);
}

// A null store from sandwichWithType gets no filling, and the caller treats it as a failed save.
std::shared_ptr<RMSandwich> QJSandwich::sandwichForSave(const QString &type,
                                                        const std::shared_ptr<RMSandwichFilling> &filling)
{
    const std::shared_ptr<RMSandwich> sandwich = RMSandwich::sandwichWithType(type);
    if (sandwich)
        sandwich->setFilling(filling);
    return sandwich;
}

// The same URL is a no-op, so the folder just written is not removed.
void QJSandwich::setDestinationUrl(const QUrl &url)
{
    if (url == m_destinationUrl)
        return;
    if (!m_destinationUrl.isEmpty())
        removeStoreFolder(m_destinationUrl);
    m_destinationUrl = url;
}

// Removes the working and destination folders and empties both URLs; a second call finds nothing
// left to remove.
void QJSandwich::cleanup()
{
    if (!m_url.isEmpty())
        removeStoreFolder(m_url);
    m_url = QUrl();
    if (!m_destinationUrl.isEmpty())
        removeStoreFolder(m_destinationUrl);
    m_destinationUrl = QUrl();
}

// A store without a working folder describes itself as uninitialized; otherwise it shows the
// folder path and the files map.
QString QJSandwich::description() const
{
    if (m_url.isEmpty())
        return QStringLiteral("uninitialized sandwich");
    return QStringLiteral("sandwich: %1\n%2").arg(m_url.toLocalFile(), describe(m_files));
}
