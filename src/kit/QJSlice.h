#pragma once

#include "foundation/QJArchivedObject.h"
#include "kit/QJBundleFile.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

class QJArchiveClassRegistry;
class QJBundle;

// The in-memory definition of one block bundle ("*.cairn"). It reads the
// definition dictionary (Contents/Info.plist) lazily, resolves resource names
// inside the bundle, and caches template texts and icon paths. One object exists
// per bundle path (sliceWithPath). Definitions are made and read on any thread:
// the lazy caches are filled under the definition's own lock.
//
// None is kept apart from "" everywhere: a null QString, an invalid QVariant or
// an empty std::optional is none; the template caches depend on it (a none
// result is computed again, "" stays cached).
class QJSlice : public QJArchivedObject
{
public:
    // The definition key of the block's update feed; the platform's usual update
    // framework reads the same key, so bundles written for it keep working.
    static constexpr const char *feedURLKey = "SUFeedURL";

    // The definition for a bundle path: the cached one, else a new one stored
    // under the exact path text. None for a null path or a failed creation.
    static std::shared_ptr<QJSlice> sliceWithPath(const QString &path);
    // Empties the cache; definitions held elsewhere stay alive.
    static void reload();
    // A new definition with its bundle opened and needsUpdate read from the
    // install queue; none for a null path. Not cached.
    static std::shared_ptr<QJSlice> initWithPath(const QString &path);
    // A new definition for the path that opens its bundle but does not look at
    // the install queue (copies and decoded definitions).
    static std::shared_ptr<QJSlice> sliceOpeningPath(const QString &path);

    ~QJSlice() override;
    QJSlice(const QJSlice &) = delete;
    QJSlice &operator=(const QJSlice &) = delete;

    // Plain accessors.
    QString path() const;
    void setPath(const QString &path);
    QVariantMap infoDict() const;
    void setInfoDict(const QVariantMap &infoDict);
    bool hasBundle() const;

    // needsUpdate is observed through callbacks; each change is reported to every
    // observer on the thread that makes it, outside the definition's lock.
    using NeedsUpdateObserver = std::function<void(bool needsUpdate)>;
    using ObserverToken = quint64;
    bool needsUpdate() const;
    void setNeedsUpdate(bool needsUpdate);
    ObserverToken addNeedsUpdateObserver(NeedsUpdateObserver observer);
    void removeNeedsUpdateObserver(ObserverToken token);

    // The definition dictionary; none when Contents/Info.plist is missing or
    // malformed (read again on the next use).
    std::optional<QVariantMap> info() const;
    QVariant infoValueForKey(const QString &key) const;
    // Text keys: a value of another kind counts as absent (one log line).
    QString stringValueForKey(const QString &key) const;
    int intValueForKey(const QString &key, int defaultValue) const;
    bool boolValueForKey(const QString &key, bool defaultValue) const;
    // List keys: none when absent or not a list.
    std::optional<QVariantList> listValueForKey(const QString &key) const;

    // Definition values. The ones a list shows are virtual: a media item
    // answers them from its picture file.
    virtual QString uid() const;
    QString version() const;
    QString buildNumber() const;
    QString feedURL() const;
    virtual QString title() const;
    virtual QString subtitle() const;
    virtual QString type() const;
    virtual QString group() const;
    QString helpURL() const;
    QString infoURL() const;
    bool hidden() const;
    int minAPIVersion() const;
    int maxAPIVersion() const;
    bool usable() const;
    bool isUserCairn() const;
    bool isTemplate() const;
    bool isMedia() const;
    QString imageUID() const;
    // The class of the block's published element: the uid with "_" for ".",
    // then "_cairn"; "_cairn" without uid.
    QString elementClass() const;
    QString javascriptLib() const;
    bool javascriptClosure() const;
    bool requiresPhp() const;
    bool requiresPhpSession() const;
    bool requiresPhpBuffer() const;
    std::optional<QVariantList> properties() const;
    std::optional<QVariantList> cairns() const;
    std::optional<QVariantList> media() const;
    QStringList images() const;

    bool uninstallable() const;
    // The bytes of the resource "cairn.dat"; null when missing or without bundle.
    QByteArray userData() const;
    QString resourcePath() const;
    std::optional<QStringList> assets() const;
    std::optional<QStringList> siteAssets() const;
    QString description() const;

    // Resource files.
    QString filePathForFile(const QString &name) const;
    QString filePathWithKey(const QString &key) const;
    // "" for a null path; "" and a log line when the file cannot be read as UTF-8
    // (it is missing, no regular file, past the template size limit, or not UTF-8).
    static QString fileContents(const QString &path);
    // The path of a resource name inside the bundle whether or not the file
    // exists; none (with a log line) for a name that leads out of the bundle,
    // and without a bundle.
    QString resourceFilePath(const QString &name) const;
    QString fileContentWithKey(const QString &key) const;
    QString templateText() const;
    QString css() const;
    QString php() const;
    QString javascript() const;

    // Templates by type and scope.
    QString contentForDict(const QVariant &entry) const;
    QString contentForDict(const QVariant &entry, const QString &type, const QString &scope) const;
    QString contentForType(const QString &type, const QString &scope) const;
    std::optional<QVariantList> contentArrayForType(const QString &type, const QString &scope) const;

    QString htmlEach() const;
    QString cssEach() const;
    QString jsEach() const;
    QString phpEach() const;
    QString htmlPage() const;
    QString cssPage() const;
    QString jsPage() const;
    QString phpPage() const;
    QString htmlSite() const;
    QString cssSite() const;
    QString jsSite() const;
    QString phpSite() const;
    std::optional<QVariantList> filesEach() const;
    std::optional<QVariantList> filesPage() const;
    std::optional<QVariantList> filesSite() const;

    // Icons (virtual, as above).
    virtual QString imagePath() const;
    virtual QString imagePath58() const;
    virtual QString imagePath50() const;
    // The 50-point icon, read from imagePath50 on first use and kept.
    QImage image50() const;

    // Two definitions are equal when their uids are equal texts; a definition
    // without uid equals none, itself included.
    bool isEqual(const QJSlice &other) const;
    // A new definition for the same path, with its bundle opened.
    std::shared_ptr<QJSlice> copy() const;
    // The keyed archive keeps the path only, under "path"; a decoded definition
    // opens its bundle (without looking at the install queue) and reads the rest
    // from it. Registers the class "QJSlice" with the archive's allow-list.
    static constexpr const char *archivePathKey = "path";
    static void registerArchiveClass(QJArchiveClassRegistry &registry);
    QStringList classChain() const override;
    void encodeWithCoder(QJKeyedArchiver &coder) const override;
    bool initWithCoder(QJKeyedUnarchiver &coder) override;

protected:
    explicit QJSlice(const QString &path);

private:
    // The definition values every node of the type asks for, again and again
    // while a page is built and published, read once from each definition
    // dictionary: a new dictionary (setInfoDict) gives new facts. A value of the
    // wrong kind is not kept, so that every read of it still logs.
    struct Facts
    {
        QVariantMap info; // what they were read from
        std::optional<QString> uid;
        std::optional<QString> type;
        std::optional<QString> javascriptLib;
        std::optional<bool> javascriptClosure;
        std::optional<bool> requiresPhp;
        std::optional<bool> requiresPhpSession;
        std::optional<bool> requiresPhpBuffer;
        std::optional<std::optional<QVariantList>> properties;
        QString elementClass; // made from uid when that is kept
    };
    // None while the definition cannot be read.
    std::shared_ptr<const Facts> facts() const;
    QString factText(std::optional<QString> Facts::*fact, const QString &key) const;
    bool factFlag(std::optional<bool> Facts::*fact, const QString &key, bool defaultValue) const;

    enum class Cached { HtmlEach, CssEach, JsEach, PhpEach, HtmlPage, CssPage, JsPage, PhpPage, HtmlSite, CssSite,
                        JsSite, PhpSite, Count };
    enum class CachedFiles { Each, Page, Site, Count };
    QString cachedText(Cached field, const char *type, const char *scope, QString (QJSlice::*fallback)() const) const;
    std::optional<QVariantList> cachedFiles(CachedFiles field, const char *scope) const;
    QString cachedIconPath(QString &field, const char *suffix, const char *frameworkName) const;
    void openBundle();
    // The bytes of a resource file: null when it is missing or without bundle;
    // null, one log line and *refused set when it cannot be taken.
    QByteArray resourceBytes(const QString &name, QJBundleFile::Use use, bool *refused = nullptr) const;
    // The UTF-8 text of a resource file: none when it is missing, "" with a
    // log line when it cannot be taken.
    QString resourceText(const QString &name) const;
    static QString templateTextOf(const QByteArray &bytes, const QString &name);
    void markFromInstallQueue();
    std::pair<QStringList, QStringList> assetLists() const;
    bool hasInfoKey(const QString &key) const;

    // The definition's own lock; it takes no other lock while held. Order: the
    // library lock, then the definition cache lock, then this one.
    mutable std::mutex m_lock;
    QString m_path;
    mutable QVariantMap m_infoDict;
    mutable bool m_infoRead = false;
    mutable bool m_malformedLogged = false;
    bool m_needsUpdate = false;
    mutable QImage m_image;
    std::shared_ptr<QJBundle> m_bundle;
    mutable QString m_texts[int(Cached::Count)];
    mutable std::optional<QVariantList> m_files[int(CachedFiles::Count)];
    mutable QString m_cachedImagePath58;
    mutable QString m_cachedImagePath50;
    mutable std::shared_ptr<const Facts> m_facts;
    std::map<ObserverToken, NeedsUpdateObserver> m_observers;
    ObserverToken m_nextObserverToken = 1;
};
