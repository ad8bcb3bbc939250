#pragma once

#include "host/RMSandwich.h"
#include "host/RMSandwichFilling.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <optional>

class QJTopNode;

// The document store: one page's working copy of its host container. The page
// root, the page settings and the global property values live here between an
// open and a save; the page's files (images and the store log) are copies in a
// private working folder inside the store cache folder. The store finds a file
// again by name, falling back to the last saved and then the opened container,
// checks and prunes the files against the page tree, and keeps a running log
// that travels with the document as "log.txt".
//
// All calls come on the main thread. Only a save throws (QJSandwichException);
// every other failure is written to the store log and answered with none.
//
// QJSandwich.cpp: fields, open, save, clean-up. QJSandwichFiles.cpp: storing,
// copying, finding, checking and pruning files. QJSandwichLog.cpp: the log,
// listings and the store's folders.
class QJSandwich : public std::enable_shared_from_this<QJSandwich>
{
public:
    using FileMap = QMap<QString, QUrl>;

    // A store with no working folder; init or initWithRMSandwich make one.
    QJSandwich() = default;
    virtual ~QJSandwich() = default;
    QJSandwich(const QJSandwich &) = delete;
    QJSandwich &operator=(const QJSandwich &) = delete;

    // An empty store, or null when no working folder can be made.
    static std::shared_ptr<QJSandwich> make();
    // A store opened from a host container, or null when no working folder can
    // be made. The version text goes into the log stamp; the build number of
    // the running framework is compared with the saved one and written on save.
    static std::shared_ptr<QJSandwich> sandwichWithRMSandwich(const std::shared_ptr<RMSandwich> &sandwich,
                                                              const QString &versionText, int build);

    // The two ways to fill a plain store; false stands for the null store.
    bool init();
    bool initWithRMSandwich(const std::shared_ptr<RMSandwich> &sandwich, const QString &versionText, int build);

    // A new host container of the given type holding the store's dictionary,
    // the archived page data and copies of its files. Throws QJSandwichException
    // when a step fails; the store's fields then stay as they were.
    std::shared_ptr<RMSandwich> RMSandwichWithType(const QString &type, const QString &versionText, int build);
    // Deletes the working and destination folders; the store keeps no folder.
    void cleanup();

    QString description() const;

    // Fields --------------------------------------------------------------------
    QVariantMap dictionary() const { return m_dictionary; }
    void setDictionary(const QVariantMap &dictionary) { m_dictionary = dictionary; }
    FileMap files() const { return m_files; }
    void setFiles(const FileMap &files) { m_files = files; }
    RMSandwichFilling::Subsandwiches subsandwiches() const { return m_subsandwiches; }
    void setSubsandwiches(const RMSandwichFilling::Subsandwiches &subsandwiches) { m_subsandwiches = subsandwiches; }
    QUrl url() const { return m_url; }
    void setUrl(const QUrl &url) { m_url = url; }
    QUrl destinationUrl() const { return m_destinationUrl; }
    // A different value first deletes the folder the old value names.
    void setDestinationUrl(const QUrl &url);
    std::shared_ptr<RMSandwich> originalSandwich() const { return m_originalSandwich; }
    void setOriginalSandwich(const std::shared_ptr<RMSandwich> &sandwich) { m_originalSandwich = sandwich; }
    std::shared_ptr<RMSandwich> lastSandwich() const { return m_lastSandwich; }
    void setLastSandwich(const std::shared_ptr<RMSandwich> &sandwich) { m_lastSandwich = sandwich; }
    std::shared_ptr<QJTopNode> topNode() const { return m_topNode; }
    void setTopNode(const std::shared_ptr<QJTopNode> &node) { m_topNode = node; }
    std::optional<QVariantMap> topProperties() const { return m_topProperties; }
    void setTopProperties(const std::optional<QVariantMap> &properties) { m_topProperties = properties; }
    std::optional<QVariantMap> topSettings() const { return m_topSettings; }
    void setTopSettings(const std::optional<QVariantMap> &settings) { m_topSettings = settings; }
    // The "version" entry of the opened dictionary; invalid when absent.
    QVariant version() const { return m_version; }
    void setVersion(const QVariant &version) { m_version = version; }
    QString log() const { return m_log; }
    void setLog(const QString &log) { m_log = log; }
    // True when the opened container's "cairns" entry was present but could not
    // be read, or was read with values dropped: the host then keeps the original.
    bool isCairnsDamaged() const { return m_cairnsDamaged; }

    // Files (QJSandwichFiles.cpp) -------------------------------------------------
    void setFile(const QUrl &url, const QString &name);
    // Forgets the entry; the file on disk stays.
    void removeFileForKey(const QString &name);
    QString addImage(const QUrl &url);
    void addImage(const QUrl &url, const QString &forKey);
    QUrl addCustomImage(const QUrl &url);
    // A new UUID string, then "." and the URL's extension when it has two or
    // more characters.
    static QString fileNameWithURL(const QUrl &url, const QString &uid);
    QUrl urlForFilename(const QString &name);
    QUrl urlForUrl(const QUrl &url);
    QUrl fallbackUrlForFilename(const QString &name);
    QUrl fallbackUrlForSandwich(const std::shared_ptr<RMSandwich> &sandwich, const QString &name);
    QUrl copy(const QUrl &source, const QUrl &to);
    // Copies a regular file into the folder under a plain file name.
    QUrl copy(const QUrl &source, const QUrl &to, const QString &withName);
    bool checkIntegrity();
    void pruneUnusedImages();

    // Log (QJSandwichLog.cpp) ------------------------------------------------------
    // Appends the text and a line break.
    void log(const QString &text);
    // Trims the front of a long log, then appends the text.
    void appendToLog(const QString &text);
    // Puts the saved "log.txt" in front of the log.
    void loadLog();
    // A new temporary file holding the log; invalid when none can be made.
    QUrl logURL() const;
    void displayFatalLog(const QString &message) const;
    QString listing() const;
    static QString listingOfDir(const QUrl &url);

    // The store cache folder, computed once it has been found.
    static QString cachePath();
    static QString tempDirPath();
    // A new private folder (mode 0700) in the store cache folder, or invalid.
    static QUrl createTempDir();

    // The current date and time in the log stamp's form.
    static QString stampDate();
    // The localized text of a key of the framework's "CairnsKit" table.
    static QString localizedString(const QString &key);
    // One stable text for a value in a log line; none is "(null)".
    static QString describe(const QVariant &value);
    static QString describe(const QString &text);
    static QString describe(const QUrl &url);
    static QString describe(const FileMap &files);

    // The log trims once it passes this many UTF-16 units...
    static constexpr qsizetype logTrimThreshold = 131072;
    // ...by dropping this many from the front.
    static constexpr qsizetype logTrimLength = 65536;

protected:
    // The steps of a save that can fail, one each, so that a subclass can make
    // one fail. Each answers none on failure.
    virtual QUrl createDestinationDir() { return createTempDir(); }
    virtual QByteArray archivedCairnsData() const;
    virtual std::optional<RMSandwichFilling::Files> filesForSave(const QUrl &destination);
    virtual std::shared_ptr<RMSandwichFilling> fillingForSave(const QVariantMap &dictionary,
                                                              const RMSandwichFilling::Files &files,
                                                              const RMSandwichFilling::Subsandwiches &subsandwiches);
    virtual std::shared_ptr<RMSandwich> sandwichForSave(const QString &type,
                                                        const std::shared_ptr<RMSandwichFilling> &filling);

private:
    void logLine(const char *operation, const QString &message);
    void logBanner(const QString &title);
    // Logs a localized failure text with the operation's prefix; answers it.
    QString logFailure(const char *operation, const char *key);
    void reportFailure(const char *operation, const char *key);
    // The file operations refuse a missing argument alike: the localized line
    // "<call> nil <what>" ("<call> empty <what>" for an empty text), and
    // nothing done. Each answers whether the argument was given.
    bool isGiven(const char *operation, const char *call, const QString &text, const char *what);
    bool isGiven(const char *operation, const char *call, const QUrl &url, const char *what);
    [[noreturn]] void failSave(const QUrl &destination, const FileMap &filesBefore, const QString &name,
                               const char *reasonKey);
    void unarchiveCairns();
    void logOpenStamp(const QString &versionText, int build);
    void compareBuilds(int build);
    static QString stamp(const QString &versionText, int build);
    // Deletes a store folder: only a real folder strictly inside the store
    // cache folder, never through a symbolic link.
    static void removeStoreFolder(const QUrl &url);

    QVariantMap m_dictionary;
    FileMap m_files;
    RMSandwichFilling::Subsandwiches m_subsandwiches;
    QUrl m_url;
    QUrl m_destinationUrl;
    std::shared_ptr<RMSandwich> m_originalSandwich;
    std::shared_ptr<RMSandwich> m_lastSandwich;
    std::shared_ptr<QJTopNode> m_topNode;
    std::optional<QVariantMap> m_topProperties;
    std::optional<QVariantMap> m_topSettings;
    QVariant m_version;
    QString m_log;
    bool m_cairnsDamaged = false;
};
