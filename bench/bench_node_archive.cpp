/*
 * Benchmarks writing a 1,000-node page tree to a node archive and rebuilding a tree from those
 * bytes, reporting the round trip against a 50 ms budget. The page is built once and shared:
 * page() creates the block library and the tree. writePage and readPage are handed to
 * QJArchiveRoundTrip, whose roundTripMilliseconds is read only after all runs finish. Archive
 * classes must be registered before any write or read.
 */
#include "QJArchiveRoundTrip.h"
#include "QJBenchPage.h"
#include "QJBudget.h"

#include "foundation/QJArchiveClassRegistry.h"
#include "foundation/QJPropertyList.h"
#include "kit/library/LibController.h"
#include "nodes/QJTopNode.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdlib>

// Writes and reads back the node archive of a 1,000-node page (QJBenchPage.h).
// Reading looks each block type up in the library and rebuilds its template,
// as opening a page does.
namespace {

constexpr double budgetMilliseconds = 50;

// The library folder and the tree are function statics, so the folder outlives the tree built from
// it. Any setup failure aborts, because timings of a broken page would mean nothing.
const std::shared_ptr<QJTopNode> &page()
{
    static QTemporaryDir library;
    static const std::shared_ptr<QJTopNode> root = [] {
        // The folder must add exactly one library item; any other count aborts.
        if (!library.isValid() || !QJBenchPage::writeLibrary(library.path())
            || LibController::addItemsInFolder(library.path()) != 1)
            std::abort();
        QString error;
        const QVariant plist = QJPropertyList::read(QJBenchPage::templatePlist(), &error);
        auto top = QJNode::make<QJTopNode>();
        top->addTemplateCairns(plist.toMap().value(QStringLiteral("cairns")), nullptr);
        if (top->nodeCount() != QJBenchPage::nodeCount)
            std::abort();
        return top;
    }();
    return root;
}

QByteArray writePage()
{
    return QJNode::archivedDataWithNode(page());
}

std::shared_ptr<QJNode> readPage(const QByteArray &bytes)
{
    const auto root = QJNode::nodeWithArchivedData(bytes);
    // A null result or a node count other than the source page's aborts, so a failed read can
    // never pass for a fast one.
    if (!root || root->nodeCount() != page()->nodeCount())
        std::abort();
    return root;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QJNode::registerArchiveClasses(QJArchiveClassRegistry::shared());
    // Builds the page before the benchmarks start, so the one-time setup is not timed in the first
    // iteration.
    page();
    QJArchiveRoundTrip roundTrip{writePage, [](const QByteArray &bytes) { readPage(bytes); },
                                 [](benchmark::State &state) { state.counters["nodes"] = page()->nodeCount(); }};
    roundTrip.registerBenchmarks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QJReportBudget("node archive of a 1,000-node page: write and read back", roundTrip.roundTripMilliseconds,
                   budgetMilliseconds);
    return 0;
}
