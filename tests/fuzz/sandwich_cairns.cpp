#include "page/QJSandwich.h"
#include "nodes/QJTopNode.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstdint>
#include <cstdlib>

// Feeds arbitrary bytes to a document store as a page's "cairns" entry, opened
// as a document open does; walks whatever page root came back, saves the page
// (which writes the archive again) and opens the saved container. Nothing may
// crash, and the store's folders go away at clean-up.
namespace {

// The store keeps its folders under the caches folder: a private one here, set
// before the store first asks for it.
void setUpOnce()
{
    // Removed with its contents at exit.
    static QTemporaryDir caches;
    static const bool ready = [] {
        if (!caches.isValid())
            std::abort();
        qputenv("XDG_CACHE_HOME", QFile::encodeName(caches.path()));
        // The archive reader logs every refusal; a fuzz run would spend its time printing.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        return true;
    }();
    Q_UNUSED(ready);
}

void walk(const std::shared_ptr<QJSandwich> &store)
{
    if (const auto root = store->topNode()) {
        root->images();
        root->clearBrokenImages();
        root->descriptionWithPrefix(QString());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    setUpOnce();
    auto page = RMSandwich::sandwichWithType(QStringLiteral("page"));
    page->setDictionary({{QStringLiteral("cairns"), QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))},
                         {QStringLiteral("version"), 100}});
    const auto store = QJSandwich::sandwichWithRMSandwich(page, QStringLiteral("1.0"), 100);
    if (!store)
        std::abort();
    walk(store);
    const auto saved = store->RMSandwichWithType(QStringLiteral("page"), QStringLiteral("1.0"), 100);
    const auto reopened = QJSandwich::sandwichWithRMSandwich(saved, QStringLiteral("1.0"), 100);
    if (!reopened)
        std::abort();
    walk(reopened);
    reopened->cleanup();
    store->cleanup();
    if (!QDir(QJSandwich::cachePath()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        std::abort();
    return 0;
}
