#include "QJFrameworkLoader.h"
#include "QJFuzzFramework.h"
#include "document/QJDocumentIndex.h"
#include "document/QJFileSteps.h"
#include "document/QJSiteDocument.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstdint>
#include <cstdlib>
#include <memory>

// Feeds arbitrary bytes to the host as a page's "filling.plist" in a site
// document on disk: the document is opened as `cairns site open` opens it (the
// host's reader, then the framework's container and store), each page is
// reported with its tree and log, and the document is saved elsewhere and
// opened again. Nothing may crash, and the document read stays as it was.
//
// The host's document library reaches the framework only through the loaded
// library, so this target links the host's libraries and loads the framework
// from the build's lib folder, as the program does.
namespace {

struct Fixture
{
    QTemporaryDir caches;
    QTemporaryDir work;
    QJFrameworkLoader loader;
};

Fixture &fixture()
{
    static Fixture *ready = [] {
        // Lives until the process ends: the framework stays loaded, as in the program.
        static Fixture instance;
        if (!instance.work.isValid())
            std::abort();
        qjFuzzLoadFramework(instance.caches, instance.loader);
        return &instance;
    }();
    return *ready;
}

// A one-page document whose page folder holds the bytes as its filling.
QString writeDocument(const QString &folder, const QByteArray &filling)
{
    QDir(folder).removeRecursively();
    const QString path = folder + QStringLiteral("/Fuzz.cairnssite");
    QJDocumentIndex index;
    index.uuid = QStringLiteral("0F0F0F0F-1111-4222-8333-444444444444");
    index.title = QStringLiteral("Fuzz");
    index.pages << QJDocumentIndex::Page{QStringLiteral("1"), QStringLiteral("pages/1"), QStringLiteral("QJCairnsKitPage"),
                                         {}};
    QFile indexFile(path + QStringLiteral("/document.plist"));
    QFile fillingFile(path + QStringLiteral("/pages/1/filling.plist"));
    if (!QDir().mkpath(path + QStringLiteral("/pages/1")) || !indexFile.open(QIODevice::WriteOnly)
        || indexFile.write(index.write()) < 0 || !fillingFile.open(QIODevice::WriteOnly)
        || fillingFile.write(filling) != filling.size())
        std::abort();
    return path;
}

// Durability is not what this target looks at: the copy is written without
// forcing it to disk, which would cost most of each run.
class UnsyncedSteps : public QJFileSteps
{
public:
    bool sync(int, const QString &path) override { return beginStep(Step::Sync, path); }
};

void walk(QJSiteDocument &document)
{
    for (const QJSiteDocument::Page &page : document.pages())
        document.report(page, true, true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fixture &state = fixture();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString path = writeDocument(state.work.filePath(QStringLiteral("in")), bytes);

    QJSiteDocument document(state.loader);
    document.setFileSteps(std::make_shared<UnsyncedSteps>());
    if (document.open(path)) {
        walk(document);
        const QString copy = state.work.filePath(QStringLiteral("out/Copy.cairnssite"));
        QDir(state.work.filePath(QStringLiteral("out"))).removeRecursively();
        QDir().mkpath(state.work.filePath(QStringLiteral("out")));
        if (document.save(copy)) {
            QJSiteDocument reopened(state.loader);
            if (!reopened.open(copy))
                std::abort(); // what was saved must open
            walk(reopened);
        }
    }
    document.close();

    // Closing cleans up every store: no file of theirs stays in the caches.
    QDirIterator left(state.caches.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    if (left.hasNext())
        std::abort();
    QFile filling(path + QStringLiteral("/pages/1/filling.plist"));
    if (!filling.open(QIODevice::ReadOnly) || filling.readAll() != bytes)
        std::abort(); // opening never writes to the document
    return 0;
}
