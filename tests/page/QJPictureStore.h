/*
 * Test doubles for image saving. PictureStore answers the image-saving calls from its own
 * temporary folder. It copies each added file under a counter-based name and resolves a name only
 * while that file exists there. Its log calls go to a QJSandwich it creates and also hands out
 * through qjSandwich(). TempFolderPlugin is a FakePlugin whose temporary folder and files folder
 * name are plain fields a test sets.
 */
#pragma once

#include "nodes/QJNodeTestSupport.h"

#include "nodes/QJCairnsImageSaving.h"
#include "page/QJSandwich.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

// A store that copies added files into its folder under numbered names and
// logs into a real document store's log.
class PictureStore final : public QJCairnsImageSaving
{
public:
    QString addImage(const QUrl &url) override
    {
        // With refuse set, nothing is copied and the counter does not advance, so the next
        // accepted add still gets the following number.
        if (refuse)
            return QString();
        // The counter advances before the copy is tried, so a failed copy still uses up its
        // number. For example, a first add of /x/p.png gives "stored-1.png", while a source with
        // no suffix gives "stored-1." with a trailing dot.
        const QString name = QStringLiteral("stored-%1.%2").arg(++count).arg(QFileInfo(url.toLocalFile()).suffix());
        // QFile::copy will not overwrite an existing file, so a clash with a name already in the
        // folder also answers a null string.
        return QFile::copy(url.toLocalFile(), folder.filePath(name)) ? name : QString();
    }
    void addImage(const QUrl &, const QString &) override {}
    QUrl addCustomImage(const QUrl &) override { return QUrl(); }
    // Only the last path segment is looked up; scheme, host and directories are ignored.
    QUrl urlForUrl(const QUrl &url) override { return urlForFilename(url.fileName()); }
    QUrl urlForFilename(const QString &name) override
    {
        // An empty URL means the name has no file in the folder, whether or not addImage ever
        // answered it.
        return QFile::exists(folder.filePath(name)) ? QUrl::fromLocalFile(folder.filePath(name)) : QUrl();
    }
    std::shared_ptr<QJSandwich> qjSandwich() override { return sandwich; }
    void log(const QString &text) override { sandwich->log(text); }
    void displayFatalLog(const QString &message) override { sandwich->displayFatalLog(message); }

    QTemporaryDir folder;
    int count = 0;
    bool refuse = false;
    std::shared_ptr<QJSandwich> sandwich = QJSandwich::make();
};


// A page whose temporary files folder is the given one.
class TempFolderPlugin : public FakePlugin
{
public:
    QString tempFilesDirectory() const override { return temp; }
    QString filesFolderName() const override { return files; }
    QString temp;
    QString files = QStringLiteral("files");
};
