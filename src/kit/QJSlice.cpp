/*
 * Represents one block type's bundle on disk: its path, its opened bundle and the definition
 * dictionary read from the bundle's Info.plist. Typed readers, template and resource loading,
 * icons and keyed-archive support sit on top of that dictionary. sliceWithPath keeps one slice per
 * exact path in a process-wide cache; sliceOpeningPath and the archive factory make uncached
 * slices. info reads the dictionary lazily and holds it under the slice's own lock, and facts
 * memoises values parsed from it. Template texts, file lists and icons are computed outside the
 * lock and stored on their first non-empty result, and needsUpdate changes notify observers
 * outside the lock.
 */
#include "kit/QJSlice.h"

#include "foundation/NSString.h"
#include "foundation/QJAcceptedClasses.h"
#include "foundation/QJArchiveClassRegistry.h"
#include "foundation/QJKeyedArchiver.h"
#include "foundation/QJKeyedUnarchiver.h"
#include "foundation/QJLog.h"
#include "foundation/QJPropertyList.h"
#include "kit/library/LibController.h"
#include "kit/QJBundle.h"
#include "kit/QJBundleFile.h"
#include "kit/QJFrameworkResources.h"
#include "kit/update/QJInstallQueue.h"
#include "foundation/QJValueReader.h"

#include <QHash>
#include <QStringDecoder>

#include <vector>

namespace {

// The definition cache: bundle path (exact text) to definition. Lock order: the
// library lock, then this lock, then a definition's own lock. It is held only
// for a lookup, an insertion or emptying, never while a definition is made.
std::mutex cacheLock;
// A function-local static, so the map is built on first use. It is guarded by cacheLock, never by
// a slice's own lock.
QHash<QString, std::shared_ptr<QJSlice>> &allSlices()
{
    static QHash<QString, std::shared_ptr<QJSlice>> slices;
    return slices;
}

// Lets description print a missing title or uid as "(null)"; an empty but non-null text stays
// empty.
QString textOrNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("(null)") : text;
}

QString fileNameOfEntry(const QVariantMap &entry)
{
    // "fileName" wins over the older spelling "filename".
    for (const char *key : {"fileName", "filename"}) {
        // A "fileName" that is not text is skipped, letting "filename" answer instead.
        const QVariant name = entry.value(QLatin1String(key));
        if (name.typeId() == QMetaType::QString)
            return name.toString();
    }
    // Null when neither key holds text; callers treat a null name as no file.
    return QString();
}

QString scopeOfEntry(const QVariantMap &entry)
{
    const QVariant scope = entry.value(QStringLiteral("scope"));
    // An absent scope means "each". A scope given as a non-text value is converted with toString
    // and compared as that text.
    return scope.isValid() ? scope.toString() : QStringLiteral("each");
}

bool entryMatches(const QVariant &entry, const QString &type, const QString &scope)
{
    // An entry matches only when it is a dictionary whose "type" is text equal to type and whose
    // scope equals scope. A non-text type never matches.
    if (entry.typeId() != QMetaType::QVariantMap)
        return false;
    const QVariantMap dictionary = entry.toMap();
    const QVariant entryType = dictionary.value(QStringLiteral("type"));
    return entryType.typeId() == QMetaType::QString && entryType.toString() == type
           && scopeOfEntry(dictionary) == scope;
}

// Made only through the factories, which decide whether the bundle opens.
struct QJSliceMaker : QJSlice {
    // Forwards the path to QJSlice's constructor so that std::make_shared can build a slice.
    explicit QJSliceMaker(const QString &path) : QJSlice(path) {}
};

} // namespace

// Only stores the path. The bundle stays unopened until openBundle, so a slice made here answers
// no resources.
QJSlice::QJSlice(const QString &path)
    : m_path(path)
{
}

QJSlice::~QJSlice() = default;

std::shared_ptr<QJSlice> QJSlice::sliceWithPath(const QString &path)
{
    // A null path is refused at once. An empty path goes on to creation, where sliceOpeningPath
    // refuses it, and is logged as a failure.
    if (path.isNull())
        return nullptr;
    {
        std::lock_guard lock(cacheLock);
        // Keys are exact text, so two spellings of one folder make two slices.
        const auto found = allSlices().constFind(path);
        if (found != allSlices().constEnd())
            return *found;
    }
    // Made outside the lock: creation reads the install queue, whose owner may
    // be inside the library lock waiting for this one.
    std::shared_ptr<QJSlice> made = initWithPath(path);
    if (!made) {
        QJLog::log("failed to initialize slice at", path);
        return nullptr;
    }
    std::lock_guard lock(cacheLock);
    // Another thread may have stored one meanwhile: every caller gets that one.
    const auto found = allSlices().constFind(path);
    if (found != allSlices().constEnd())
        return *found;
    // Once stored, a slice stays until reload empties the cache.
    allSlices().insert(path, made);
    return made;
}

void QJSlice::reload()
{
    std::lock_guard lock(cacheLock);
    // Only forgets the cached slices. Slices already handed out keep their dictionary and cached
    // texts, and the next sliceWithPath makes a fresh slice.
    allSlices().clear();
}

std::shared_ptr<QJSlice> QJSlice::sliceOpeningPath(const QString &path)
{
    // An empty path would read "Contents/Info.plist" relative to the working folder.
    if (path.isEmpty())
        return nullptr;
    // The slice is returned even when the bundle fails to open; hasBundle then answers false and
    // the resource readers return nothing.
    auto slice = std::make_shared<QJSliceMaker>(path);
    slice->openBundle();
    return slice;
}

std::shared_ptr<QJSlice> QJSlice::initWithPath(const QString &path)
{
    std::shared_ptr<QJSlice> slice = sliceOpeningPath(path);
    // Unlike sliceOpeningPath, this also checks the install queue, so a cached slice starts out
    // marked when its uid waits there.
    if (slice)
        slice->markFromInstallQueue();
    return slice;
}

void QJSlice::openBundle()
{
    m_bundle = QJBundle::bundleWithPath(m_path);
}

void QJSlice::markFromInstallQueue()
{
    // A slice without a bundle is never marked.
    if (!m_bundle)
        return;
    // The uid is read only when there is a queue to compare it with, so that an
    // empty queue costs no definition read.
    const QStringList queue = QJInstallQueue::slices();
    if (queue.isEmpty())
        return;
    const QString identifier = uid();
    // Example: a queue of ["a.b"] marks the slice whose CFBundleIdentifier is "a.b". A null uid
    // never matches.
    if (!identifier.isNull() && queue.contains(identifier))
        setNeedsUpdate(true);
}

// Plain accessors

QString QJSlice::path() const
{
    // Copied under the lock, so a concurrent setPath cannot change it mid-read.
    std::lock_guard lock(m_lock);
    return m_path;
}

void QJSlice::setPath(const QString &path)
{
    std::lock_guard lock(m_lock);
    m_path = path;
}

QVariantMap QJSlice::infoDict() const
{
    std::lock_guard lock(m_lock);
    // Answers only what is held. Unlike info it never reads the file, so it is empty before the
    // first read.
    return m_infoDict;
}

void QJSlice::setInfoDict(const QVariantMap &infoDict)
{
    std::lock_guard lock(m_lock);
    // Setting the dictionary marks it read, so info stops reading the file. Facts made from an
    // earlier dictionary no longer share this one and are made again.
    m_infoDict = infoDict;
    m_infoRead = true;
}

bool QJSlice::hasBundle() const
{
    // True once openBundle found a bundle at the path; nothing here clears it.
    return m_bundle != nullptr;
}

bool QJSlice::needsUpdate() const
{
    std::lock_guard lock(m_lock);
    return m_needsUpdate;
}

void QJSlice::setNeedsUpdate(bool needsUpdate)
{
    // Observers are copied under the lock and called after it is released. An observer may
    // therefore call back into the slice, or add and remove observers, without deadlock.
    std::vector<NeedsUpdateObserver> observers;
    {
        std::lock_guard lock(m_lock);
        // Setting the current value again notifies no one.
        if (m_needsUpdate == needsUpdate)
            return;
        m_needsUpdate = needsUpdate;
        for (const auto &[token, observer] : m_observers)
            observers.push_back(observer);
    }
    for (const NeedsUpdateObserver &observer : observers)
        observer(needsUpdate);
}

QJSlice::ObserverToken QJSlice::addNeedsUpdateObserver(NeedsUpdateObserver observer)
{
    std::lock_guard lock(m_lock);
    // Each add takes the next token, so removing one token cannot remove another observer.
    const ObserverToken token = m_nextObserverToken++;
    m_observers.emplace(token, std::move(observer));
    return token;
}

void QJSlice::removeNeedsUpdateObserver(ObserverToken token)
{
    std::lock_guard lock(m_lock);
    // An unknown or already removed token is ignored.
    m_observers.erase(token);
}

// The definition dictionary

std::optional<QVariantMap> QJSlice::info() const
{
    QString bundlePath;
    {
        std::lock_guard lock(m_lock);
        // Once a dictionary is held, it is answered without touching the disk again.
        if (m_infoRead)
            return m_infoDict;
        bundlePath = m_path;
    }
    // The file is opened and read outside the lock, using the path copied above.
    QJBundleFile::Opened file = QJBundle::openInfoPlist(bundlePath);
    // A missing definition is no fault: it is looked for again at the next use.
    if (file.status == QJBundleFile::Status::Missing)
        return std::nullopt;
    const QByteArray bytes = file.readAll(QJBundleFile::Use::Definition);
    QString error;
    // A null read counts as unparseable.
    const QVariant root = bytes.isNull() ? QVariant() : QJPropertyList::read(bytes, &error);
    bool logRefusal = false;
    {
        std::lock_guard lock(m_lock);
        if (root.typeId() == QMetaType::QVariantMap) {
            // If another thread stored a dictionary during this read, the first one stored wins,
            // so every caller sees one dictionary.
            if (!m_infoRead) {
                m_infoDict = root.toMap();
                m_infoRead = true;
            }
            return m_infoDict;
        }
        // The failure is logged only once per slice. Nothing is stored, so each later call reads
        // and parses the file again.
        logRefusal = !m_malformedLogged;
        m_malformedLogged = true;
    }
    // The bundle layer's own description of the problem is preferred over the generic malformed
    // message.
    if (logRefusal && !file.problem.isEmpty())
        QJLog::log("Initializing cairn failed", file.problem);
    else if (logRefusal)
        QJLog::log("Initializing cairn failed, malformed plist", path());
    return std::nullopt;
}

QVariant QJSlice::infoValueForKey(const QString &key) const
{
    const std::optional<QVariantMap> dictionary = info();
    // Invalid both when the dictionary cannot be read and when the key is absent; hasInfoKey
    // cannot tell these apart.
    return dictionary ? dictionary->value(key) : QVariant();
}

bool QJSlice::hasInfoKey(const QString &key) const
{
    return infoValueForKey(key).isValid();
}

namespace {

// How a definition value reads as text, a flag or a list: none when it is of
// the wrong kind, which the readers below log and the type's facts do not keep.
std::optional<QString> textOf(const QVariant &value)
{
    // An absent key reads as a null QString. A present non-text value is none, which lets the
    // caller log it.
    if (!value.isValid())
        return QString();
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<bool> flagOf(const QVariant &value, bool defaultValue)
{
    // An absent flag takes the default; a present value is judged by QJValueReader, which may
    // refuse it.
    if (!value.isValid())
        return defaultValue;
    return QJValueReader::boolValue(value);
}

// Two layers. The outer none means a present value that is not a list; the inner none means the
// key is absent. Example: no "templates" key gives an engaged outer holding an empty inner.
std::optional<std::optional<QVariantList>> listOf(const QVariant &value)
{
    if (!value.isValid())
        return std::optional<QVariantList>();
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    return std::optional<QVariantList>(value.toList());
}

QString elementClassOf(const QString &uid)
{
    // Example: uid "a.b.c" gives "a_b_c_cairn".
    return QString(uid).replace(QLatin1Char('.'), QLatin1Char('_')) + QStringLiteral("_cairn");
}

} // namespace

QString QJSlice::stringValueForKey(const QString &key) const
{
    // An absent key gives a null QString with no log. Only a value of the wrong kind is logged,
    // with the key and the slice's path.
    if (const std::optional<QString> text = textOf(infoValueForKey(key)))
        return *text;
    QJLog::line(QStringLiteral("Plist error (key=%1): %2").arg(key, path()));
    return QString();
}

std::optional<QVariantList> QJSlice::listValueForKey(const QString &key) const
{
    // None both for an absent key and, after logging, for a non-list value. An empty list stays an
    // engaged empty list.
    if (const auto list = listOf(infoValueForKey(key)))
        return *list;
    QJLog::line(QStringLiteral("Plist error (key=%1): %2").arg(key, path()));
    return std::nullopt;
}

int QJSlice::intValueForKey(const QString &key, int defaultValue) const
{
    const QVariant value = infoValueForKey(key);
    // An absent key silently takes the default. A value QJValueReader cannot read as an int is
    // logged and also takes the default.
    if (!value.isValid())
        return defaultValue;
    if (const std::optional<int> number = QJValueReader::intValue(value))
        return *number;
    QJLog::line(QStringLiteral("Error reading int from plist (key=%1): %2").arg(key, path()));
    return defaultValue;
}

bool QJSlice::boolValueForKey(const QString &key, bool defaultValue) const
{
    // The default serves twice: flagOf uses it for an absent key, and it is returned again after a
    // refused value is logged.
    if (const std::optional<bool> flag = flagOf(infoValueForKey(key), defaultValue))
        return *flag;
    QJLog::line(QStringLiteral("Error reading int from plist (key=%1): %2").arg(key, path()));
    return defaultValue;
}

// Facts of the type

std::shared_ptr<const QJSlice::Facts> QJSlice::facts() const
{
    {
        std::lock_guard lock(m_lock);
        // The memo is trusted only while its dictionary shares data with the held one. A first
        // read or setInfoDict replaces m_infoDict and so forces a new parse.
        if (m_facts && m_infoRead && m_facts->info.isSharedWith(m_infoDict))
            return m_facts;
    }
    // Parsed outside the lock, so two threads may both build facts; for one dictionary their
    // results are equal.
    const std::optional<QVariantMap> info = this->info();
    if (!info)
        return nullptr;
    auto made = std::make_shared<Facts>();
    made->info = *info;
    // A fact is none when its key holds the wrong kind, so factText and factFlag fall back to the
    // logging readers for it.
    made->uid = textOf(info->value(QStringLiteral("CFBundleIdentifier")));
    made->type = textOf(info->value(QStringLiteral("type")));
    made->javascriptLib = textOf(info->value(QStringLiteral("javascriptLib")));
    made->javascriptClosure = flagOf(info->value(QStringLiteral("javascriptClosure")), true);
    made->requiresPhp = flagOf(info->value(QStringLiteral("requiresPhp")), false);
    made->requiresPhpSession = flagOf(info->value(QStringLiteral("requiresPhpSession")), false);
    made->requiresPhpBuffer = flagOf(info->value(QStringLiteral("requiresPhpBuffer")), false);
    made->properties = listOf(info->value(QStringLiteral("customItems")));
    // elementClass is made only for a text uid; otherwise it stays a default QString, and
    // elementClass builds its own.
    if (made->uid)
        made->elementClass = elementClassOf(*made->uid);
    std::lock_guard lock(m_lock);
    // Kept only while the dictionary is still the one they were read from.
    if (m_infoRead && made->info.isSharedWith(m_infoDict))
        m_facts = made;
    // Returned even when not kept, so the caller still gets facts of the dictionary it read.
    return made;
}

QString QJSlice::factText(std::optional<QString> Facts::*fact, const QString &key) const
{
    // When facts cannot be made or the fact is none, the plain reader answers. It logs a
    // wrong-kind value on each use and returns a null QString.
    const auto known = facts();
    if (known && (*known).*fact)
        return *((*known).*fact);
    return stringValueForKey(key);
}

bool QJSlice::factFlag(std::optional<bool> Facts::*fact, const QString &key, bool defaultValue) const
{
    const auto known = facts();
    if (known && (*known).*fact)
        return *((*known).*fact);
    return boolValueForKey(key, defaultValue);
}

// Definition values

QString QJSlice::uid() const { return factText(&Facts::uid, QStringLiteral("CFBundleIdentifier")); }

QString QJSlice::elementClass() const
{
    // Every node of the type shares the one text, unless a subclass answers
    // another uid than its definition's.
    const QString identifier = uid();
    const auto known = facts();
    if (known && known->uid && *known->uid == identifier)
        return known->elementClass;
    // Built anew on each call when no facts exist or the uid differs from the definition's.
    return elementClassOf(identifier);
}
QString QJSlice::version() const { return stringValueForKey(QStringLiteral("CFBundleShortVersionString")); }
QString QJSlice::buildNumber() const { return stringValueForKey(QStringLiteral("CFBundleVersion")); }
QString QJSlice::feedURL() const { return stringValueForKey(QLatin1String(feedURLKey)); }
QString QJSlice::group() const { return stringValueForKey(QStringLiteral("group")); }
QString QJSlice::helpURL() const { return stringValueForKey(QStringLiteral("helpURL")); }
QString QJSlice::infoURL() const { return stringValueForKey(QStringLiteral("infoURL")); }
QString QJSlice::javascriptLib() const { return factText(&Facts::javascriptLib, QStringLiteral("javascriptLib")); }
QString QJSlice::imageUID() const { return uid(); }

QString QJSlice::title() const
{
    // A present empty title is kept. An absent or non-text title falls back to the bundle folder's
    // name without extension: a path ending in "Box.cairn" gives "Box".
    const QString title = stringValueForKey(QStringLiteral("title"));
    if (!title.isNull())
        return title;
    return NSString::stringByDeletingPathExtension(NSString::lastPathComponent(path()));
}

QString QJSlice::subtitle() const
{
    const QString subtitle = stringValueForKey(QStringLiteral("subtitle"));
    if (!subtitle.isNull())
        return subtitle;
    // A single space, not empty text, is the subtitle of a non-user type that gives none.
    return isUserCairn() ? QStringLiteral("User Cairn") : QStringLiteral(" ");
}

QString QJSlice::type() const
{
    const QString type = factText(&Facts::type, QStringLiteral("type"));
    // A missing or non-text type counts as "cairn", so the type tests below never see null.
    return type.isNull() ? QStringLiteral("cairn") : type;
}

bool QJSlice::hidden() const { return boolValueForKey(QStringLiteral("hidden"), false); }
int QJSlice::minAPIVersion() const { return intValueForKey(QStringLiteral("minAPIVersion"), 0); }
int QJSlice::maxAPIVersion() const { return intValueForKey(QStringLiteral("maxAPIVersion"), 9999); }
bool QJSlice::usable() const { return minAPIVersion() < 7; }
bool QJSlice::isUserCairn() const { return type() == QLatin1String("userCairn"); }
bool QJSlice::isTemplate() const { return type() == QLatin1String("template"); }
bool QJSlice::isMedia() const { return type() == QLatin1String("media"); }
bool QJSlice::javascriptClosure() const
{
    return factFlag(&Facts::javascriptClosure, QStringLiteral("javascriptClosure"), true);
}
bool QJSlice::requiresPhp() const { return factFlag(&Facts::requiresPhp, QStringLiteral("requiresPhp"), false); }
bool QJSlice::requiresPhpSession() const
{
    return factFlag(&Facts::requiresPhpSession, QStringLiteral("requiresPhpSession"), false);
}
bool QJSlice::requiresPhpBuffer() const
{
    return factFlag(&Facts::requiresPhpBuffer, QStringLiteral("requiresPhpBuffer"), false);
}

std::optional<QVariantList> QJSlice::properties() const
{
    const auto known = facts();
    // Answered from facts, so each call returns the same shared copy, which lets
    // QJPropertyDefinitionTable::of find its kept table. A wrong-kind value falls back to the
    // logging reader.
    if (known && known->properties)
        return *known->properties;
    return listValueForKey(QStringLiteral("customItems"));
}
std::optional<QVariantList> QJSlice::cairns() const { return listValueForKey(QStringLiteral("cairns")); }
std::optional<QVariantList> QJSlice::media() const { return listValueForKey(QStringLiteral("media")); }

QStringList QJSlice::images() const
{
    QStringList names;
    const QVariantList list = listValueForKey(QStringLiteral("images")).value_or(QVariantList());
    // Non-text entries are skipped; a missing or wrong-kind list gives an empty result.
    for (const QVariant &name : list) {
        if (name.typeId() == QMetaType::QString)
            names << name.toString();
    }
    return names;
}

bool QJSlice::uninstallable() const
{
    // Uninstallable only when the bundle sits directly in the library folder. Both paths are
    // standardized before comparing, and no library path means false.
    const QString library = LibController::libPath();
    if (library.isNull())
        return false;
    const QString folder = NSString::stringByStandardizingPath(NSString::stringByDeletingLastPathComponent(path()));
    return folder == NSString::stringByStandardizingPath(library);
}

QByteArray QJSlice::userData() const
{
    if (!m_bundle)
        return QByteArray();
    // The saved node is a definition of the block, and limited as one.
    return resourceBytes(QStringLiteral("cairn.dat"), QJBundleFile::Use::Definition);
}

QByteArray QJSlice::resourceBytes(const QString &name, QJBundleFile::Use use, bool *refused) const
{
    if (refused)
        *refused = false;
    // refused starts false and stays false for a null name or a slice without a bundle.
    if (name.isNull() || !m_bundle)
        return QByteArray();
    QJBundleFile::Opened file = m_bundle->openResource(name, use);
    QByteArray bytes = file.readAll(use);
    // A reported problem is logged even when some bytes were read.
    if (!file.problem.isEmpty())
        QJLog::log("Error reading cairn file", file.problem);
    // A name refused as written has logged its own line, and counts as missing.
    if (refused)
        *refused = bytes.isNull() && !file.problem.isEmpty();
    return bytes;
}

QString QJSlice::resourceFilePath(const QString &name) const
{
    // Null for a null name or no bundle; otherwise the bundle decides whether the name stays
    // inside its resources.
    return m_bundle && !name.isNull() ? m_bundle->safeResourcePath(name) : QString();
}

QString QJSlice::resourcePath() const
{
    return m_bundle ? m_bundle->resourcePath() : QString();
}

std::pair<QStringList, QStringList> QJSlice::assetLists() const
{
    std::pair<QStringList, QStringList> lists;
    if (!m_bundle)
        return lists;
    // Entries are skipped if they are not dictionaries, have no text file name, or name a path the
    // bundle does not accept as a resource.
    const QVariantList entries = listValueForKey(QStringLiteral("assets")).value_or(QVariantList());
    for (const QVariant &entry : entries) {
        if (entry.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap dictionary = entry.toMap();
        const QString name = fileNameOfEntry(dictionary);
        if (name.isNull())
            continue;
        // Existence is not checked, but the name must stay inside the resources.
        const QString file = m_bundle->safeResourcePath(name);
        if (file.isNull())
            continue;
        // An absent or unreadable siteAsset counts as false, putting the file in the first list.
        const bool site = QJValueReader::boolValue(dictionary.value(QStringLiteral("siteAsset"))).value_or(false);
        (site ? lists.second : lists.first) << file;
    }
    return lists;
}

std::optional<QStringList> QJSlice::assets() const
{
    // None only when "assets" is absent. A present key of the wrong kind, or a slice without a
    // bundle, gives an empty list.
    if (!hasInfoKey(QStringLiteral("assets")))
        return std::nullopt;
    return assetLists().first;
}

std::optional<QStringList> QJSlice::siteAssets() const
{
    if (!hasInfoKey(QStringLiteral("assets")))
        return std::nullopt;
    return assetLists().second;
}

QString QJSlice::description() const
{
    // Example: title "Box", uid "a.b" and a pending update give "Slice:Box:a.b:1".
    return QStringLiteral("Slice:%1:%2:%3").arg(textOrNull(title()), textOrNull(uid())).arg(needsUpdate() ? 1 : 0);
}

// Resource files

QString QJSlice::filePathForFile(const QString &name) const
{
    if (name.isNull() || !m_bundle)
        return QString();
    // The name is split into folder, base and extension for the bundle's lookup.
    // "css/site.min.css" asks for base "site.min" with extension "css" in folder "css".
    const QString file = NSString::lastPathComponent(name);
    return m_bundle->pathForResource(NSString::stringByDeletingPathExtension(file), NSString::pathExtension(file),
                                     NSString::stringByDeletingLastPathComponent(name));
}

QString QJSlice::filePathWithKey(const QString &key) const
{
    // An absent key gives a null name and so a null path.
    return filePathForFile(stringValueForKey(key));
}

QString QJSlice::fileContents(const QString &path)
{
    // Always answers text, never null. A null path, a missing file, a refused read and bad UTF-8
    // all give the empty text; each case but the first is logged.
    if (path.isNull())
        return QStringLiteral("");
    QJBundleFile::Opened file = QJBundleFile::openPath(path, QJBundleFile::Use::Template);
    if (file.status == QJBundleFile::Status::Missing) {
        QJLog::log("Error reading cairn file", QStringLiteral("%1: no such file").arg(path));
        return QStringLiteral("");
    }
    const QByteArray bytes = file.readAll(QJBundleFile::Use::Template);
    if (bytes.isNull()) {
        QJLog::log("Error reading cairn file", file.problem);
        return QStringLiteral("");
    }
    return templateTextOf(bytes, path);
}

QString QJSlice::templateTextOf(const QByteArray &bytes, const QString &name)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    // Decoding is strict: any invalid UTF-8 sequence rejects the whole file rather than keeping
    // replacement characters.
    if (decoder.hasError()) {
        QJLog::log("Error reading cairn file", QStringLiteral("%1: not UTF-8 text").arg(name));
        return QStringLiteral("");
    }
    // A file of no bytes is the empty text, never none.
    return text.isNull() ? QStringLiteral("") : text;
}

QString QJSlice::resourceText(const QString &name) const
{
    bool refused = false;
    const QByteArray bytes = resourceBytes(name, QJBundleFile::Use::Template, &refused);
    // A refused name gives the empty text. Null comes only from a read that got nothing and
    // reported no problem, such as a null name or no bundle.
    if (refused)
        return QStringLiteral("");
    return bytes.isNull() ? QString() : templateTextOf(bytes, QStringLiteral("%1 in %2").arg(name, m_path));
}

QString QJSlice::fileContentWithKey(const QString &key) const
{
    const QString text = resourceText(stringValueForKey(key));
    // The null from resourceText becomes the empty text, so the key-based readers never answer
    // null.
    return text.isNull() ? QStringLiteral("") : text;
}

QString QJSlice::templateText() const { return fileContentWithKey(QStringLiteral("templateFile")); }
QString QJSlice::css() const { return fileContentWithKey(QStringLiteral("cssFile")); }
QString QJSlice::php() const { return fileContentWithKey(QStringLiteral("phpFile")); }
QString QJSlice::javascript() const { return fileContentWithKey(QStringLiteral("javascriptFile")); }

// Templates

QString QJSlice::contentForDict(const QVariant &entry) const
{
    if (entry.typeId() != QMetaType::QVariantMap)
        return QString();
    // Null for an entry that is not a dictionary, so contentForType appends nothing for it.
    return resourceText(fileNameOfEntry(entry.toMap()));
}

QString QJSlice::contentForDict(const QVariant &entry, const QString &type, const QString &scope) const
{
    return entryMatches(entry, type, scope) ? contentForDict(entry) : QString();
}

QString QJSlice::contentForType(const QString &type, const QString &scope) const
{
    const std::optional<QVariantList> templates = listValueForKey(QStringLiteral("templates"));
    if (!templates)
        return QString();
    // Starts as the empty text, so a list with no matching entry answers "" rather than null. Only
    // a missing or wrong-kind "templates" gives null.
    QString text = QStringLiteral("");
    for (const QVariant &entry : *templates)
        text += contentForDict(entry, type, scope);
    return text;
}

std::optional<QVariantList> QJSlice::contentArrayForType(const QString &type, const QString &scope) const
{
    const std::optional<QVariantList> templates = listValueForKey(QStringLiteral("templates"));
    if (!templates)
        return std::nullopt;
    QVariantList matching;
    for (const QVariant &entry : *templates) {
        if (entryMatches(entry, type, scope))
            matching << entry;
    }
    // No match answers none, the same as a missing list, so callers cannot tell the two apart.
    if (matching.isEmpty())
        return std::nullopt;
    return matching;
}

QString QJSlice::cachedText(Cached field, const char *type, const char *scope,
                            QString (QJSlice::*fallback)() const) const
{
    QString &slot = m_texts[int(field)];
    {
        std::lock_guard lock(m_lock);
        // A null result is never stored, so page and site scopes of a slice without a "templates"
        // list compute again on each call.
        if (!slot.isNull())
            return slot;
    }
    // Computed outside the lock (it reads files and logs); two threads may both
    // compute, and their results are equal.
    QString text = contentForType(QLatin1String(type), QLatin1String(scope));
    // The fallback runs on an empty result, so htmlEach, for one, uses "templateFile" when no
    // html/each entry matched.
    if (fallback && text.isEmpty())
        text = (this->*fallback)();
    std::lock_guard lock(m_lock);
    // The first stored text wins, so callers agree even when two threads computed it.
    if (slot.isNull())
        slot = text;
    return slot;
}

std::optional<QVariantList> QJSlice::cachedFiles(CachedFiles field, const char *scope) const
{
    std::optional<QVariantList> &slot = m_files[int(field)];
    {
        std::lock_guard lock(m_lock);
        if (slot)
            return slot;
    }
    const std::optional<QVariantList> entries = contentArrayForType(QStringLiteral("file"), QLatin1String(scope));
    std::lock_guard lock(m_lock);
    // A none result is not stored, so a slice with no matching file entries looks them up again on
    // each call.
    if (!slot)
        slot = entries;
    return slot;
}

QString QJSlice::htmlEach() const { return cachedText(Cached::HtmlEach, "html", "each", &QJSlice::templateText); }
QString QJSlice::cssEach() const { return cachedText(Cached::CssEach, "css", "each", &QJSlice::css); }
QString QJSlice::jsEach() const { return cachedText(Cached::JsEach, "js", "each", &QJSlice::javascript); }
QString QJSlice::phpEach() const { return cachedText(Cached::PhpEach, "php", "each", &QJSlice::php); }
QString QJSlice::htmlPage() const { return cachedText(Cached::HtmlPage, "html", "page", nullptr); }
QString QJSlice::cssPage() const { return cachedText(Cached::CssPage, "css", "page", nullptr); }
QString QJSlice::jsPage() const { return cachedText(Cached::JsPage, "js", "page", nullptr); }
QString QJSlice::phpPage() const { return cachedText(Cached::PhpPage, "php", "page", nullptr); }
QString QJSlice::htmlSite() const { return cachedText(Cached::HtmlSite, "html", "site", nullptr); }
QString QJSlice::cssSite() const { return cachedText(Cached::CssSite, "css", "site", nullptr); }
QString QJSlice::jsSite() const { return cachedText(Cached::JsSite, "js", "site", nullptr); }
QString QJSlice::phpSite() const { return cachedText(Cached::PhpSite, "php", "site", nullptr); }
std::optional<QVariantList> QJSlice::filesEach() const { return cachedFiles(CachedFiles::Each, "each"); }
std::optional<QVariantList> QJSlice::filesPage() const { return cachedFiles(CachedFiles::Page, "page"); }
std::optional<QVariantList> QJSlice::filesSite() const { return cachedFiles(CachedFiles::Site, "site"); }

// Icons

QString QJSlice::imagePath() const
{
    return filePathWithKey(QStringLiteral("libraryImageFile"));
}

QString QJSlice::cachedIconPath(QString &field, const char *suffix, const char *frameworkName) const
{
    {
        std::lock_guard lock(m_lock);
        // The cache test is emptiness, so a path that resolved to nothing is looked up again on
        // each call.
        if (!field.isEmpty())
            return field;
    }
    QString iconPath;
    const QString icon = stringValueForKey(QStringLiteral("icon"));
    if (!icon.isNull()) {
        // A named icon has no further fallback when its file is missing.
        iconPath = filePathForFile(icon + QLatin1String(suffix));
    } else {
        iconPath = imagePath();
        if (iconPath.isNull())
            iconPath = QJFrameworkResources::pathForResource(QLatin1String(frameworkName), QStringLiteral("png"),
                                                             QStringLiteral("Resources"));
    }
    std::lock_guard lock(m_lock);
    if (field.isEmpty())
        field = iconPath;
    // Returns the stored path, or this call's result when nothing non-empty was stored.
    return field.isEmpty() ? iconPath : field;
}

QString QJSlice::imagePath58() const
{
    return cachedIconPath(m_cachedImagePath58, "@58.png", "userCairnIcon@58");
}

QString QJSlice::imagePath50() const
{
    return cachedIconPath(m_cachedImagePath50, "@50.png", "userCairnIcon@50");
}

QImage QJSlice::image50() const
{
    {
        std::lock_guard lock(m_lock);
        // A null image is not kept, so a missing or unreadable icon is tried again on each call.
        if (!m_image.isNull())
            return m_image;
    }
    const QString file = imagePath50();
    QImage image;
    // A path inside the bundle is read back by resource name through the bundle's resource reader.
    // Any other path is the framework icon, read directly.
    const QString name = m_bundle && !file.isNull() ? m_bundle->resourceNameOfPath(file) : QString();
    if (!name.isNull()) {
        image = QImage::fromData(resourceBytes(name, QJBundleFile::Use::Template));
    } else if (!file.isNull()) {
        // The framework's own icon.
        QJBundleFile::Opened own = QJBundleFile::openPath(file, QJBundleFile::Use::Template);
        image = QImage::fromData(own.readAll(QJBundleFile::Use::Template));
    }
    std::lock_guard lock(m_lock);
    if (m_image.isNull())
        m_image = image;
    return m_image;
}

// Identity and copies

bool QJSlice::isEqual(const QJSlice &other) const
{
    const QString identifier = uid();
    // Slices are equal only by a non-null uid; a slice without one equals nothing, not even
    // itself.
    return !identifier.isNull() && identifier == other.uid();
}

std::shared_ptr<QJSlice> QJSlice::copy() const
{
    // The copy is a new uncached slice at the same path. It shares no cached texts and is not
    // checked against the install queue.
    return sliceOpeningPath(path());
}

// Keyed archive

void QJSlice::registerArchiveClass(QJArchiveClassRegistry &registry)
{
    // The factory makes a pathless slice that initWithCoder then fills in. Such a slice never
    // enters the path cache.
    registry.registerClass({QStringLiteral("QJSlice"), QStringLiteral("NSObject")},
                           [] { return std::make_shared<QJSliceMaker>(QString()); });
}

QStringList QJSlice::classChain() const
{
    return {QStringLiteral("QJSlice"), QStringLiteral("NSObject")};
}

void QJSlice::encodeWithCoder(QJKeyedArchiver &coder) const
{
    // Only the path is archived; everything else is read again from the bundle after decoding.
    coder.encodeObject(QVariant(path()), QLatin1String(archivePathKey));
}

bool QJSlice::initWithCoder(QJKeyedUnarchiver &coder)
{
    const QVariant decoded = coder.decodeObject(QLatin1String(archivePathKey), QJAcceptedClasses{QStringLiteral("NSString")});
    // A missing, non-text or empty path fails decoding and leaves the slice without a path or
    // bundle.
    if (decoded.typeId() != QMetaType::QString || decoded.toString().isEmpty())
        return false;
    setPath(decoded.toString());
    // Without its bundle a decoded definition would answer no templates.
    openBundle();
    return true;
}
