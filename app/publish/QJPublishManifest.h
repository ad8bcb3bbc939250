#pragma once

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class QJPublishReport;

// What a publish wrote into its output folder, kept there as the file
// ".cairns-published.json" so that the next publish can take away what it no
// longer writes (a page removed from the site, index.html once a page needs
// PHP) and nothing else:
//
//   {"format": 1, "files": {"index.html": {"size": 1234, "modified": 1765770000000}, ...}}
//
// Paths are relative to the output folder, "/"-separated; "modified" is the
// modification time in milliseconds since 1970. A listed file is removed only
// while its size and modification time are still those written down, so a file
// the user has since replaced is kept; a file never listed is never touched.
class QJPublishManifest
{
public:
    static QString fileName();

    explicit QJPublishManifest(const QString &outputFolder);

    // Reads the manifest the previous publish left, when there is one; an
    // unreadable one is reported and nothing of the earlier files is removed.
    void readPrevious(QJPublishReport &report);
    // A file this publish wrote (an absolute path inside the output folder).
    void add(const QString &path);
    // For a publish of part of a site (a page on its own): only the listed
    // paths (relative to the output folder), and the files below those that
    // end in "/", may be removed; every other file the earlier publishes wrote
    // stays listed while it is as written.
    void limitRemovalTo(const QStringList &paths);
    // Removes each file the previous publish wrote and this one did not, with
    // the folders that leaves empty, then writes this publish's manifest.
    void finish(QJPublishReport &report) const;

private:
    struct Entry
    {
        qint64 size = -1;
        qint64 modified = -1;
    };
    static Entry entryOf(const QString &path);
    bool isRemovable(const QString &path) const;
    // Removes the stale files; answers the earlier entries kept listed.
    QMap<QString, Entry> removeStale(QJPublishReport &report) const;

    QString m_folder;
    QMap<QString, Entry> m_previous;
    QSet<QString> m_written;
    std::optional<QStringList> m_removable;
};
