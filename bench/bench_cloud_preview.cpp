/*
 * Times the preview render of a page of 1,000 blocks, every tenth holding a cloud element whose
 * item was stored in the client's cache beforehand. A Setup installs its client as the shared one
 * and holds a manual scheduler scope for as long as it lives. makePage needs that client to fill
 * the cache and build the tree. Each render empties every block's cached markup and asks the root
 * for preview HTML. The benchmark loop times renders, and reportBudget then sets up a fresh page
 * and checks its best of five renders against 100 ms.
 */
#include "QJBudget.h"

#include "foundation/QJManualScheduler.h"
#include "nodes/QJCloudClient.h"
#include "nodes/QJHostMonitor.h"
#include "nodes/QJNodeCloud.h"
#include "nodes/QJPagePlugin.h"
#include "nodes/QJTopNode.h"

#include <QCoreApplication>
#include <QJsonObject>

#include <chrono>
#include <vector>
#include <cstdlib>

// The preview of a page of 1,000 blocks, 100 of them holding a linked cloud
// element, with every item already in the client's cache: each render starts
// the element's revalidation, which finds the cached item and changes nothing.
// Nothing is read from the network.
namespace {

constexpr double budgetMilliseconds = 100;
constexpr int blockCount = 1000;
// Blocks 0, 10, …, 990 match i % 10 == 0, which gives 100 cloud elements.
constexpr int cloudEvery = 10;

class PreviewPage : public QJPagePlugin
{
public:
    QString pageID() const override { return QStringLiteral("bench"); }
    std::optional<QVariantMap> exportParams() const override { return std::nullopt; }
    std::shared_ptr<QJPreviewEditor> nodeController() const override { return nullptr; }
    bool hasDocument() const override { return false; }
};

class UpMonitor : public QJHostMonitor
{
public:
    bool reachable() override { return true; }
};

struct Page
{
    std::shared_ptr<PreviewPage> plugin = std::make_shared<PreviewPage>();
    std::shared_ptr<QJTopNode> root = QJNode::make<QJTopNode>();
    std::vector<std::shared_ptr<QJNode>> blocks;
};

Page makePage(QJCloudClient &client)
{
    Page page;
    for (int i = 0; i < blockCount; ++i) {
        auto block = QJNode::make();
        block->setPaddingWidth(8);
        if (i % cloudEvery == 0) {
            const QString item = QStringLiteral("https://cloud.example/items/%1").arg(i);
            const QString html = QStringLiteral("<p>Item %1 from the cloud</p>").arg(i);
            // The cache key is the item's address plus "/json", so block 30 is stored under
            // ".../items/30/json".
            client.storeCloudCachedValue(QJsonObject{{QStringLiteral("html"), html}}, item + QStringLiteral("/json"));
            auto cloud = QJNode::make<QJNodeCloud>();
            cloud->setContentURLString(item);
            cloud->setCachedContentString(html);
            block->addNode(cloud);
        }
        page.root->addNode(block);
        page.blocks.push_back(block);
    }
    page.root->setPlugin(page.plugin);
    return page;
}

// A whole render: every block's cached markup is dropped first.
qsizetype render(Page &page)
{
    for (const auto &block : page.blocks)
        block->flushInnerCache();
    return page.root->previewHTML().size();
}

struct Setup
{
    // The constructor body runs after both members exist, and the destructor clears the shared
    // client before the client and then the scheduler scope are destroyed.
    Setup() { QJCloudClient::setShared(client); }
    ~Setup() { QJCloudClient::setShared(nullptr); }
    QJManualSchedulerScope scheduler;
    std::shared_ptr<QJCloudClient> client =
        std::make_shared<QJCloudClient>(QJCloudLimits{}, std::make_shared<UpMonitor>());
};

void BM_PreviewWithCloudElements(benchmark::State &state)
{
    Setup setup;
    Page page = makePage(*setup.client);
    qsizetype characters = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(characters = render(page));
    state.counters["characters"] = double(characters);
}
BENCHMARK(BM_PreviewWithCloudElements)->Unit(benchmark::kMillisecond);

void reportBudget()
{
    Setup setup;
    Page page = makePage(*setup.client);
    // Starts above any real round so the first round's time replaces it; an empty render aborts,
    // since it measured nothing.
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
        const auto start = std::chrono::steady_clock::now();
        if (render(page) == 0)
            std::abort();
        const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
        best = std::min(best, spent.count());
    }
    // Reports the fastest round, so one slow moment of the machine cannot push the figure over
    // budget.
    QJReportBudget("preview a 1,000-block page, 100 cloud elements (warm)", best, budgetMilliseconds);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    reportBudget();
    benchmark::Shutdown();
    return 0;
}
