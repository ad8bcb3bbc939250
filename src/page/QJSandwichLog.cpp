/*
 * Keeps QJSandwich's text log, describes values for that log, and manages the per-process cache
 * folder that holds store folders. Text builds up in m_log through appendToLog, which drops the
 * oldest part once the log passes logTrimThreshold. loadLog puts the tail of a saved log in front
 * of what this run has already written. createTempDir sweeps abandoned folders once per process,
 * then makes a UUID-named folder and claims it with QJStoreFolderLock. removeStoreFolder deletes a
 * folder only when its parent lies inside cachePath.
 */
#include "page/QJSandwich.h"

#include "foundation/NSString.h"
#include "QJBundleInfo.h"
#include "foundation/QJLog.h"
#include "foundation/QJSafeName.h"
#include "foundation/QJStandardPaths.h"
#include "host/RMFileUtilities.h"
#include "host/RMUUID.h"
#include "page/QJCairnsKitPlugin.h"
#include "page/QJStoreFolderLock.h"

#include <QDir>
#include <QFile>
#include <QMutex>

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <dirent.h>
#include <sys/stat.h>

namespace {

const char *const loadLogOperation = "QJSandwich::loadLog";
// This is the key looked up in m_files; when no saved log is registered under it, loadLog does
// nothing.
const QString logFileName = QStringLiteral("log.txt");

// One UTF-16 unit of a saved log takes at most three bytes of UTF-8, so this
// tail of the file holds every unit the log keeps.
constexpr qint64 savedLogTailBytes = QJSandwich::logTrimThreshold * 3;

// Adds four spaces after each newline so a multi-line item stays inside its parent's indent; for
// example "a\nb" becomes "a\n    b".
QString indented(const QString &text)
{
    QString result = text;
    result.replace(QLatin1Char('\n'), QLatin1String("\n    "));
    return result;
}

// Backslashes are escaped before quotes; otherwise the backslash added in front of a quote would
// be doubled too. For example, a"b becomes "a\"b".
QString quoted(const QString &text)
{
    QString result = text;
    result.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + result + QLatin1Char('"');
}

// Puts one item on each indented line, with a comma after every item but the last. For example,
// x,y gives "(\n    x,\n    y\n)", and an empty list gives "(\n)".
QString describeList(const QStringList &items)
{
    QString text = QStringLiteral("(");
    for (qsizetype i = 0; i < items.size(); ++i)
        text += QLatin1String("\n    ") + indented(items[i]) + (i + 1 < items.size() ? QLatin1String(",") : QLatin1String());
    return text + QLatin1String("\n)");
}

// Quotes each key and ends each entry with a semicolon, in the order given; an empty list gives
// "{\n}".
QString describeDictionary(const QList<std::pair<QString, QString>> &entries)
{
    QString text = QStringLiteral("{");
    for (const auto &[key, value] : entries)
        text += QLatin1String("\n    ") + quoted(key) + QLatin1String(" = ") + indented(value) + QLatin1Char(';');
    return text + QLatin1String("\n}");
}

// Where the store's own folders begin; computed once it has been found.
QString &cachedCachePath()
{
    // This stays empty until a caches folder is found, so cachePath tries again on every call
    // until then.
    static QString path;
    return path;
}

QMutex &cachePathMutex()
{
    static QMutex mutex;
    return mutex;
}

} // namespace

void QJSandwich::log(const QString &text)
{
    appendToLog(text + QLatin1Char('\n'));
}

// The trim runs before the append, so the log can exceed logTrimThreshold by up to one appended
// text plus the remainder left after the cut.
void QJSandwich::appendToLog(const QString &text)
{
    if (m_log.size() > logTrimThreshold) {
        qsizetype cut = logTrimLength;
        // Never leave half of a surrogate pair at the front.
        if (m_log.at(cut - 1).isHighSurrogate() && m_log.at(cut).isLowSurrogate())
            ++cut;
        m_log.remove(0, cut);
    }
    m_log.append(text);
}

// The saved text is older than anything logged so far in this run, so it is prepended rather than
// appended.
void QJSandwich::loadLog()
{
    if (!m_files.contains(logFileName))
        return;
    QFile file(m_files.value(logFileName).toLocalFile());
    if (!file.open(QIODevice::ReadOnly)) {
        logLine(loadLogOperation, QStringLiteral("an error occured while reading logfile: %1").arg(file.errorString()));
        return;
    }
    // A saved log may be huge: only its tail is read, and only the units the
    // log keeps are put in front.
    const qint64 size = file.size();
    // This is the file's size in bytes; only a file larger than savedLogTailBytes is read from an
    // offset.
    const bool tail = size > savedLogTailBytes;
    if (tail && !file.seek(size - savedLogTailBytes)) {
        logLine(loadLogOperation, QStringLiteral("an error occured while reading logfile: %1").arg(file.errorString()));
        return;
    }
    QByteArray bytes = file.read(savedLogTailBytes);
    // A null result that is not an error, such as an empty file, goes on to prepend an empty
    // string.
    if (bytes.isNull() && file.error() != QFileDevice::NoError) {
        logLine(loadLogOperation, QStringLiteral("an error occured while reading logfile: %1").arg(file.errorString()));
        return;
    }
    // A seek can land inside a multibyte UTF-8 character. Leading continuation bytes (10xxxxxx)
    // are skipped; for example, bytes 0x80 0xA9 'x' give start 2.
    if (tail) {
        // Start at a character, not inside one.
        const qsizetype start = std::find_if(bytes.cbegin(), bytes.cend(),
                                             [](char byte) { return (uchar(byte) & 0xC0) != 0x80; })
                                - bytes.cbegin();
        bytes.remove(0, start);
    }
    QString saved = QString::fromUtf8(bytes);
    bool trimmed = tail;
    // Byte trimming alone can leave too much text: an all-ASCII tail of 3×T bytes decodes to 3×T
    // units. Only the last T units are kept, and a leading low surrogate is skipped with its
    // partner.
    if (saved.size() > logTrimThreshold) {
        qsizetype start = saved.size() - logTrimThreshold;
        if (saved.at(start).isLowSurrogate())
            ++start;
        saved.remove(0, start);
        trimmed = true;
    }
    m_log.prepend(saved);
    // The note goes after the saved text, and it reports the whole file's size rather than the
    // number of bytes read.
    if (trimmed) {
        logLine(loadLogOperation, QStringLiteral("kept the last %1 characters of a saved log of %2 bytes")
                                      .arg(QString::number(saved.size()), QString::number(size)));
    }
}

QUrl QJSandwich::logURL() const
{
    // When no temporary name can be made, the result is an empty URL and nothing is written.
    const QString path = RMFileUtilities::temporaryFilenameWithPrefix(QStringLiteral("log"), QStringLiteral("txt"));
    if (path.isEmpty())
        return {};
    QFile file(path);
    // Write errors are ignored: the file holds what could be written.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(m_log.toUtf8());
    return QUrl::fromLocalFile(path);
}

void QJSandwich::displayFatalLog(const QString &message) const
{
    QJCairnsKitPlugin::reportFatalErrorWithSandwichLog(m_log, message);
}

QString QJSandwich::listing() const
{
    // Lists the sandwich's own folder m_url; any failure appears as text instead of a list.
    return QStringLiteral("sandwich files directory contents:\n%1").arg(listingOfDir(m_url));
}

QString QJSandwich::listingOfDir(const QUrl &url)
{
    // An empty or non-local URL gives a message rather than an empty listing.
    if (url.isEmpty() || !url.isLocalFile())
        return QStringLiteral("not a valid url to list");
    DIR *dir = ::opendir(QFile::encodeName(url.toLocalFile()).constData());
    if (!dir)
        return QStringLiteral("directory listing error: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    QStringList names;
    // The "." and ".." entries are left out, so an empty folder is listed as "(\n)".
    while (const dirent *entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name != QLatin1String(".") && name != QLatin1String(".."))
            names.append(name);
    }
    ::closedir(dir);
    // The listing is sorted because readdir order is not fixed, which keeps repeated listings
    // comparable.
    names.sort();
    return describeList(names);
}

QString QJSandwich::cachePath()
{
    // The mutex makes concurrent first calls compute and store the path only once.
    QMutexLocker lock(&cachePathMutex());
    QString &path = cachedCachePath();
    if (path.isEmpty()) {
        const QString caches = QJStandardPaths::userCachesFolder();
        if (!caches.isEmpty())
            path = NSString::stringByAppendingPathComponent(caches, QString::fromUtf8(QJBundleInfo::identifier));
    }
    return path;
}

QString QJSandwich::tempDirPath()
{
    return NSString::stringByAppendingPathComponent(cachePath(), RMUUID::UUID().UUIDString());
}

QUrl QJSandwich::createTempDir()
{
    const QString cache = cachePath();
    // mkpath also creates missing parents; an empty cache path or a failed mkpath goes straight to
    // the failure line.
    if (!cache.isEmpty() && QDir().mkpath(cache)) {
        // Once per run, before its own first folder: what killed runs left.
        static std::once_flag swept;
        std::call_once(swept, [&cache] { QJStoreFolderLock::removeAbandoned(cache); });
        // Made, not looked for: mkdir fails on a name that is taken, and another
        // UUID is tried.
        for (int attempt = 0; attempt < 8; ++attempt) {
            const QString path = tempDirPath();
            const QByteArray native = QFile::encodeName(path);
            // The mode 0700 given to mkdir is reduced by the umask, so chmod sets it again.
            if (::mkdir(native.constData(), 0700) == 0) {
                ::chmod(native.constData(), 0700);
                // A folder without the run's lock would be removed by another run.
                if (QJStoreFolderLock::claim(path))
                    return QUrl::fromLocalFile(path);
                // A folder whose claim failed is removed, and no further UUIDs are tried.
                QDir(path).removeRecursively();
                break;
            }
            // Only a name clash (EEXIST) leads to another UUID, for at most eight attempts in all.
            if (errno != EEXIST)
                break;
        }
    }
    // Every failure path ends here and returns an empty URL.
    QJLog::line(QStringLiteral("cound not create cache directory"));
    return {};
}

void QJSandwich::removeStoreFolder(const QUrl &url)
{
    // A non-local URL gives an empty path, which is refused and logged below.
    const QString path = url.isLocalFile() ? NSString::stringByStandardizingPath(url.toLocalFile()) : QString();
    const QString cache = cachePath();
    const QString parent = NSString::stringByDeletingLastPathComponent(path);
    // The check uses the folder's parent, so the folder must sit inside the cache path for
    // QJSafeName::isInside to accept it.
    if (path.isEmpty() || cache.isEmpty() || !QJSafeName::isInside(cache, parent)) {
        QJLog::log("QJSandwich", QStringLiteral("not deleting %1: outside the store cache folder").arg(describe(url)));
        return;
    }
    // A link in place of the folder is left alone; removeRecursively removes
    // links inside without following them.
    struct stat status{};
    // lstat does not follow a final link; a missing path or a non-directory is skipped without a
    // log line.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return;
    QDir(path).removeRecursively();
}

QString QJSandwich::stampDate()
{
    UErrorCode status = U_ZERO_ERROR;
    // The en_US_POSIX locale keeps day and month names in English whatever the user's locale is;
    // an ICU setup failure yields an empty string.
    icu::SimpleDateFormat format(icu::UnicodeString(u"EEE, dd MMM yyyy HH:mm:ss Z"), icu::Locale("en_US_POSIX"),
                                 status);
    if (U_FAILURE(status))
        return {};
    icu::UnicodeString text;
    format.format(icu::Calendar::getNow(), text);
    // ICU's UnicodeString holds UTF-16 in 16-bit units, the same layout as QChar, so its buffer is
    // copied without conversion.
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

QString QJSandwich::localizedString(const QString &key)
{
    // The framework ships no "CairnsKit" table, so every key is its own text.
    return key;
}

QString QJSandwich::describe(const QString &text)
{
    // Only a null string becomes "(null)"; an empty string stays empty.
    return text.isNull() ? QStringLiteral("(null)") : text;
}

QString QJSandwich::describe(const QUrl &url)
{
    return QJLog::describe(url);
}

// Each value is a URL, so it goes through the URL overload; entries follow the map's iteration
// order.
QString QJSandwich::describe(const FileMap &files)
{
    QList<std::pair<QString, QString>> entries;
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        entries.append({it.key(), describe(it.value())});
    return describeDictionary(entries);
}

QString QJSandwich::describe(const QVariant &value)
{
    // Both an invalid variant and a null one print as "(null)".
    if (!value.isValid() || value.isNull())
        return QStringLiteral("(null)");
    switch (value.typeId()) {
    case QMetaType::QUrl:
        return describe(value.toUrl());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QByteArray:
        // The bytes are shown as lowercase hex pairs separated by spaces; for example, 0x01 0xAB
        // gives "<01 ab>".
        return QLatin1Char('<') + QString::fromLatin1(value.toByteArray().toHex(' ')) + QLatin1Char('>');
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QStringList items;
        // Each element is described recursively, so nested lists and maps are indented one level
        // deeper for each level.
        for (const QVariant &item : value.toList())
            items.append(describe(item));
        return describeList(items);
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        // A hash is converted to a QVariantMap, so its keys come out sorted.
        const QVariantMap map = value.toMap();
        QList<std::pair<QString, QString>> entries;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            entries.append({it.key(), describe(it.value())});
        return describeDictionary(entries);
    }
    default:
        // Other types print through toString, which gives an empty string for types it cannot
        // convert.
        return value.toString();
    }
}

void QJSandwich::logLine(const char *operation, const QString &message)
{
    log(QJLog::formatLine(operation, message));
}

void QJSandwich::logBanner(const QString &title)
{
    log(QJLog::formatBanner(title));
}

// The key is turned into text by localizedString, which returns it unchanged; that text is both
// logged and returned.
QString QJSandwich::logFailure(const char *operation, const char *key)
{
    const QString text = localizedString(QString::fromUtf8(key));
    logLine(operation, text);
    return text;
}

void QJSandwich::reportFailure(const char *operation, const char *key)
{
    // The line is logged before the fatal log is shown, so the shown log already ends with it.
    displayFatalLog(logFailure(operation, key));
}
