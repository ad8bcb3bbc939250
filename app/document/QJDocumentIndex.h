#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A site document's index, "document.plist" (an XML property list):
//   { "formatVersion": 1, "savingBuild": the framework build that saved,
//     "uuid": the document's lasting identity, "title",
//     "libraries": block library folders, relative to the document's parent
//                  folder or absolute,
//     "pages": [ { "id", "folder", "containerType",
//                  "recovery": [folders of kept original containers] } ] }
// Page folders and recovery folders are relative paths inside the document,
// each component a plain name. The index comes from disk: everything is checked.
class QJDocumentIndex
{
public:
    struct Page
    {
        QString id;
        QString folder;
        QString containerType;
        QStringList recovery;
    };

    int formatVersion = currentFormatVersion;
    QString savingBuild;
    QString uuid;
    QString title;
    QStringList libraries;
    QList<Page> pages;

    // False with *error set for malformed text, a newer format, a page id that
    // publishing would refuse (QJSiteDescription::isValidPageID), a folder that is no
    // plain relative path, or a folder or id used twice.
    static bool read(const QByteArray &bytes, QJDocumentIndex *index, QString *error);
    QByteArray write() const;

    // A relative path whose every component is a plain name.
    static bool isPlainRelativePath(const QString &path);
    // The library folders as absolute paths, relative ones taken from the folder
    // that holds the document.
    QStringList libraryPaths(const QString &documentPath) const;
    // Keeps library folders relative to the folder that holds the document, so
    // that a document moved with its libraries still finds them; a folder far
    // away (three or more levels up) stays absolute.
    void setLibraryPaths(const QStringList &folders, const QString &documentPath);

    static constexpr int currentFormatVersion = 1;
};
