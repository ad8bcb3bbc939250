#include "QJFrameworkLoader.h"
#include "QJFuzzFramework.h"
#include "publish/QJPageCalls.h"
#include "publish/QJPublishReport.h"
#include "publish/QJSiteDescription.h"
#include "publish/QJSitePublisher.h"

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

// Feeds arbitrary bytes to a publish as a block bundle: the bytes before the
// first "\n#template\n" become the bundle's Contents/Info.plist, the bytes after
// it its template file "block.html" (the definition alone when there is no
// such line). The bundle's folder is loaded as a block library, and a page of
// one block of the type "org.example.cairns.fuzz" is published from it, as
// `cairns publish` does. Nothing may crash or hang, and no byte of the bait
// file beside the bundle may reach the output.
//
// The host's publishing library reaches the framework only through the loaded
// library, so this target links the host's libraries and loads the framework
// from the build's lib folder, as the program does.
namespace {

const QByteArray bait = "BAIT-2c9e41-beside-the-bundle";
const QByteArray separator = "\n#template\n";

struct Fixture
{
    QTemporaryDir caches;
    QTemporaryDir work;
    QJFrameworkLoader loader;
    QJPageCalls calls;
    int run = 0;
};

Fixture &fixture()
{
    static Fixture *ready = [] {
        static Fixture instance;
        if (!instance.work.isValid())
            std::abort();
        qjFuzzLoadFramework(instance.caches, instance.loader);
        QString error;
        if (!instance.calls.resolve(instance.loader, &error))
            std::abort();
        // Files a definition may name: inside the bundle, and the bait outside it.
        QFile baitFile(instance.work.filePath(QStringLiteral("bait.txt")));
        if (!baitFile.open(QIODevice::WriteOnly) || baitFile.write(bait) != bait.size())
            std::abort();
        return &instance;
    }();
    return *ready;
}

void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::abort();
}

const QByteArray page = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                        "<key>type</key><string>template</string><key>cairns</key><array>"
                        "<dict><key>type</key><string>org.example.cairns.fuzz</string></dict>"
                        "</array></dict></plist>\n";

bool outputHoldsBait(const QString &folder)
{
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(bait))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fixture &state = fixture();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype cut = bytes.indexOf(separator);

    // A new library folder each run: block definitions are kept by path.
    const QString library = state.work.filePath(QStringLiteral("library-%1").arg(++state.run));
    const QString resources = library + QStringLiteral("/Fuzz.cairn/Contents/Resources/");
    write(library + QStringLiteral("/Fuzz.cairn/Contents/Info.plist"), cut < 0 ? bytes : bytes.left(cut));
    if (cut >= 0)
        write(resources + QStringLiteral("block.html"), bytes.mid(cut + separator.size()));
    write(resources + QStringLiteral("asset.txt"), "asset");
    write(resources + QStringLiteral("sub/page.txt"), "page file");
    write(resources + QStringLiteral("icon@58.png"), "png");
    const QString pagePath = state.work.filePath(QStringLiteral("page.plist"));
    write(pagePath, page);

    QJSiteDescription site;
    site.title = QStringLiteral("Fuzz");
    site.libraries = {library};
    site.pages << QJPageDescription{QStringLiteral("1"), QStringLiteral("Fuzz"), QString(), pagePath};
    const QString out = state.work.filePath(QStringLiteral("out"));
    QJSitePublisher(state.calls).publish(site, out);
    if (outputHoldsBait(out))
        std::abort(); // a byte from outside the bundle was published
    QDir(out).removeRecursively();
    QDir(library).removeRecursively();
    return 0;
}
