/*
 * Gives each library test a private library and undoes it afterwards. SetUp points the
 * CAIRNS_RESOURCES environment variable at a temporary folder, creates the framework folder inside
 * it, empties the user library folder and clears the class-wide library state. TearDown empties
 * the user folder again, restores the variable and clears the state once more. The static helpers
 * write bundle folders and plain files, build filled slice lists and collect item titles.
 * RecordingListView logs every view request as a string, so tests can compare the exact order of
 * calls.
 */
#pragma once

#include "foundation/QJPropertyList.h"
#include "kit/QJSlice.h"
#include "kit/flexlist/QJListView.h"
#include "kit/library/QJSlicesController.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

// A library of the test's own: a framework library folder (the resources
// folder pointed at a temporary one), the user library folder (the test
// program's private data folder) emptied before and after, and an extra folder.
class QJLibraryFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        // Kept so TearDown can put the previous value back.
        m_savedResources = qgetenv("CAIRNS_RESOURCES");
        qputenv("CAIRNS_RESOURCES", QFile::encodeName(m_resources.path()));
        QDir().mkpath(frameworkFolder());
        emptyUserLibrary();
        // Runs after the variable is changed, so the reload in forget() happens with the resources
        // folder already pointed at the temporary one.
        forget();
    }

    void TearDown() override
    {
        // The folder is emptied before the variable is restored, so the user library is cleared
        // while the test's setting is still in force.
        emptyUserLibrary();
        qputenv("CAIRNS_RESOURCES", m_savedResources);
        forget();
    }

    QString frameworkFolder() const { return m_resources.path() + QStringLiteral("/cairns"); }
    QString userFolder() const { return LibController::libPath(); }
    QString extraFolder() const { return m_extra.path(); }

    // Writes "<folder>/<name>.cairn" with an Info.plist; answers its path.
    static QString writeBlock(const QString &folder, const QString &name, const QVariantMap &info)
    {
        // For example, folder "/x" and name "Note" give "/x/Note.cairn", with "Contents/Resources"
        // created inside it.
        const QString bundle = folder + QLatin1Char('/') + name + QStringLiteral(".cairn");
        QDir().mkpath(bundle + QStringLiteral("/Contents/Resources"));
        // EXPECT rather than ASSERT: a failed write is recorded, but the path is still returned to
        // the caller.
        EXPECT_TRUE(QJPropertyList::writeFile(info, bundle + QStringLiteral("/Contents/Info.plist"),
                                              QJPropertyList::Format::Xml));
        return bundle;
    }

    static QString writeBlock(const QString &folder, const QString &name, const QString &uid,
                              const QVariantMap &extra = {})
    {
        QVariantMap info{{QStringLiteral("CFBundleIdentifier"), uid}, {QStringLiteral("title"), name}};
        // QVariantMap::insert of a map overwrites equal keys, so `extra` can replace the
        // identifier or title set above.
        info.insert(extra);
        return writeBlock(folder, name, info);
    }

    static void writeFile(const QString &path, const QByteArray &bytes = "x")
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // ASSERT in a void helper only returns from this helper; the calling test keeps running.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // A new list of a type, filled.
    static std::shared_ptr<QJSlicesController> filledList(const QString &type = QString())
    {
        auto list = std::make_shared<QJSlicesController>();
        // The type is set before update(), so the fill uses it; the default null string is passed
        // through as is.
        list->setLibType(type);
        list->update();
        return list;
    }

    static QStringList titles(const QList<LibController::Item> &items)
    {
        QStringList names;
        for (const auto &item : items)
            names << item->title();
        return names;
    }

private:
    // Library state is class-wide: every test starts from folders read afresh.
    static void forget()
    {
        LibController::removeAllItems();
        QJSlice::reload();
    }

    void emptyUserLibrary() const
    {
        // Hidden entries are listed too, so dot files go as well; the user folder itself stays.
        for (const QFileInfo &entry : QDir(userFolder()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            // A link to a folder is removed as a link, so removeRecursively never walks into the
            // folder it points at.
            if (entry.isDir() && !entry.isSymLink())
                QDir(entry.filePath()).removeRecursively();
            else
                QFile::remove(entry.filePath());
        }
    }

    // Each fixture instance owns its own temporary folders, which are deleted together with the
    // fixture.
    QTemporaryDir m_resources;
    QTemporaryDir m_extra;
    QByteArray m_savedResources;
};

// Records what a list asks of its view.
class RecordingListView : public QJListView
{
public:
    void setNeedsRefresh(bool coalesced) override { calls << (coalesced ? "setNeedsRefresh:YES" : "setNeedsRefresh:NO"); }
    void refreshFast() override { calls << "refreshFast"; }
    void deselectAll() override { calls << "deselectAll"; }
    void refreshGroupControllers() override { calls << "refreshGroupControllers"; }
    void refreshFrames() override { calls << "refreshFrames"; }
    void refreshBounds() override { calls << "refreshBounds"; }
    void selectFirstTile() override { calls << "selectFirstTile"; }
    // The changes run at once, so any calls they make are recorded between "animate <seconds> {"
    // and "}".
    void animate(double seconds, const std::function<void()> &changes) override
    {
        calls << QStringLiteral("animate %1 {").arg(seconds);
        changes();
        calls << "}";
    }

    QStringList calls;
};
