#include "QJBudget.h"

#include "foundation/QJManualScheduler.h"
#include "foundation/QJPropertyList.h"
#include "kit/library/LibController.h"
#include "kit/QJPreviewEditor.h"
#include "nodes/QJGlobalController.h"
#include "nodes/QJPagePlugin.h"
#include "nodes/QJProperty.h"
#include "nodes/QJTopNode.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>

// Property edits on a page of 1,000 blocks (100 sections of 9 cards) shown in
// an editor that does nothing with the writes, so that the figures are the
// model's share of an edit reaching the preview: the value stored, the style
// patches and the re-rendered markup handed to the editor, the delayed
// refreshes included (run on the manual clock).
namespace {

constexpr double budgetMilliseconds = 16;
constexpr int sections = 100;
constexpr int cardsPerSection = 9;
constexpr int linkedBlocks = 10;

// Takes the writes and drops them; counts the markup it was handed. Undo
// records keep the value before the edit, as the editor's do.
class NullEditor : public QJPreviewEditor
{
public:
    std::shared_ptr<QJTopNode> root() const override { return pageRoot; }
    void replaceOuterHTML(const QString &, const QString &markup) override { characters += markup.size(); }
    void saveUndoStateWithNode(const std::shared_ptr<QJNode> &node, const QString &keyPath,
                               const QString &title) override
    {
        undoRecords.append({title, node->valueForKeyPath(keyPath)});
    }

    std::shared_ptr<QJTopNode> pageRoot;
    qsizetype characters = 0;
    QList<std::pair<QString, QVariant>> undoRecords;
};

class BenchPage : public QJPagePlugin
{
public:
    QString pageID() const override { return QStringLiteral("bench"); }
    std::optional<QVariantMap> exportParams() const override { return std::nullopt; }
    std::shared_ptr<QJPreviewEditor> nodeController() const override { return editor; }
    bool hasDocument() const override { return true; }
    std::shared_ptr<QJGlobalController> globalController() const override { return store; }

    std::shared_ptr<NullEditor> editor = std::make_shared<NullEditor>();
    std::shared_ptr<QJGlobalController> store = std::make_shared<QJGlobalController>();
};

void writeBlock(const QString &library, const QString &name, const QString &uid, const QString &html)
{
    const QDir bundle(library + QLatin1Char('/') + name + QStringLiteral(".cairn/Contents"));
    if (!bundle.mkpath(QStringLiteral("Resources")))
        std::abort();
    const QVariantMap definition{
        {QStringLiteral("CFBundleIdentifier"), uid},
        {QStringLiteral("title"), name},
        {QStringLiteral("templates"),
         QVariantList{QVariantMap{{QStringLiteral("type"), QStringLiteral("html")},
                                  {QStringLiteral("fileName"), QStringLiteral("block.html")}}}},
        {QStringLiteral("customItems"),
         QVariantList{QVariantMap{{QStringLiteral("id"), QStringLiteral("title")},
                                  {QStringLiteral("type"), QStringLiteral("input")},
                                  {QStringLiteral("default"), QStringLiteral("Title")}},
                      QVariantMap{{QStringLiteral("id"), QStringLiteral("tint")},
                                  {QStringLiteral("type"), QStringLiteral("color")},
                                  {QStringLiteral("default"), QStringLiteral("#336699")}}}}};
    QFile file(bundle.filePath(QStringLiteral("Resources/block.html")));
    if (!QJPropertyList::writeFile(definition, bundle.filePath(QStringLiteral("Info.plist")),
                                   QJPropertyList::Format::Xml)
        || !file.open(QIODevice::WriteOnly) || file.write(html.toUtf8()) < 0)
        std::abort();
}

void library()
{
    static const QTemporaryDir folder;
    static const bool written = [] {
        if (!folder.isValid())
            std::abort();
        writeBlock(folder.path(), QStringLiteral("Section"), QStringLiteral("org.example.bench.section"),
                   QStringLiteral("<section style=\"color: %tint%\"><h2>%title%</h2>%cairn%</section>"));
        writeBlock(folder.path(), QStringLiteral("Card"), QStringLiteral("org.example.bench.card"),
                   QStringLiteral("<div class=\"card\" style=\"color: %tint%\">%title%</div>"));
        LibController::addItemsInFolder(folder.path());
        return true;
    }();
    Q_UNUSED(written);
}

std::shared_ptr<QJNode> block(const QString &uid)
{
    const auto node = QJNode::nodeWithSliceUid(uid);
    if (!node)
        std::abort();
    return node;
}

// A page of 1,000 blocks loaded in the editor, its preview rendered once so
// that every cache is warm. The first `linked` cards share one gid.
struct Page
{
    explicit Page(int linked)
    {
        library();
        page->editor->pageRoot = root;
        int cardsLinked = 0;
        for (int s = 0; s < sections; ++s) {
            const auto section = block(QStringLiteral("org.example.bench.section"));
            for (int c = 0; c < cardsPerSection; ++c) {
                const auto card = block(QStringLiteral("org.example.bench.card"));
                if (cardsLinked < linked) {
                    card->setGlobalPropertiesId(QStringLiteral("shared"));
                    card->setGlobalProperties(true);
                    ++cardsLinked;
                }
                cards << card;
                section->addNode(card);
            }
            root->addNode(section);
        }
        root->setPlugin(page);
        clock->advance(1);
        root->previewHTML();
        if (root->nodeCount() < sections * (cardsPerSection + 1))
            std::abort();
    }

    // Sets the key path of the node to one of two values in turn, runs the
    // delayed refreshes, and answers the milliseconds it took.
    double edit(QJNode &node, const QString &keyPath, const QVariant &first, const QVariant &second)
    {
        const auto start = std::chrono::steady_clock::now();
        node.setValueForKeyPath(flip ? first : second, keyPath);
        clock->advance(0.06);
        flip = !flip;
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }

    QJManualSchedulerScope clock;
    std::shared_ptr<BenchPage> page = std::make_shared<BenchPage>();
    std::shared_ptr<QJTopNode> root = QJNode::make<QJTopNode>();
    QList<std::shared_ptr<QJNode>> cards;
    bool flip = false;
};

double g_rowEditMs = 0;
double g_customEditMs = 0;
double g_boxEditMs = 0;
double g_globalEditMs = 0;

// A block's own value: the block is re-rendered at once.
void BM_CustomValueEdit(benchmark::State &state)
{
    Page page(0);
    QJNode &card = *page.cards.at(page.cards.size() / 2);
    double total = 0;
    for (auto _ : state)
        total += page.edit(card, QStringLiteral("custom.title"), QStringLiteral("One"), QStringLiteral("Two"));
    g_customEditMs = total / double(state.iterations());
    state.counters["markup"] = double(page.page->editor->characters) / double(state.iterations());
}
BENCHMARK(BM_CustomValueEdit)->Unit(benchmark::kMillisecond);

// A box setting: the style is patched and the block re-rendered after the delay.
void BM_BoxSettingEdit(benchmark::State &state)
{
    Page page(0);
    QJNode &card = *page.cards.at(page.cards.size() / 2);
    double total = 0;
    for (auto _ : state)
        total += page.edit(card, QStringLiteral("marginWidth"), 10, 20);
    g_boxEditMs = total / double(state.iterations());
}
BENCHMARK(BM_BoxSettingEdit)->Unit(benchmark::kMillisecond);

// A box setting set as an inspector row sets it: through the block's
// property, with its undo record, the delayed refreshes run.
void BM_PropertyRowEdit(benchmark::State &state)
{
    Page page(0);
    const auto card = page.cards.at(page.cards.size() / 2);
    const auto property = QJProperty::propertyWithDictionary(
        QVariantMap{{QStringLiteral("id"), QStringLiteral("default###marginWidth")},
                    {QStringLiteral("title"), QStringLiteral("Margin")},
                    {QStringLiteral("type"), QStringLiteral("slider")}},
        card);
    bool flip = false;
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        property->setValue(flip ? 10 : 20);
        page.clock->advance(0.06);
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        flip = !flip;
    }
    g_rowEditMs = total / double(state.iterations());
    if (page.page->editor->undoRecords.size() != state.iterations())
        std::abort();
}
BENCHMARK(BM_PropertyRowEdit)->Unit(benchmark::kMillisecond);

// Every block hears the store's change; the ten linked ones apply it.
void BM_GlobalChange(benchmark::State &state)
{
    Page page(linkedBlocks);
    QJNode &card = *page.cards.first();
    double total = 0;
    for (auto _ : state)
        total += page.edit(card, QStringLiteral("custom.title"), QStringLiteral("One"), QStringLiteral("Two"));
    g_globalEditMs = total / double(state.iterations());
    if (page.cards.at(linkedBlocks - 1)->valueForKeyPath(QStringLiteral("custom.title"))
        != card.valueForKeyPath(QStringLiteral("custom.title")))
        std::abort();
}
BENCHMARK(BM_GlobalChange)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QJReportBudget("property edit on a 1,000-block page: a block's own value", g_customEditMs, budgetMilliseconds);
    QJReportBudget("inspector row edit on a 1,000-block page: a box setting with its undo record (delays of 0.06 s "
                   "advanced at once)",
                   g_rowEditMs, budgetMilliseconds);
    QJReportBudget("property edit on a 1,000-block page: a box setting", g_boxEditMs, budgetMilliseconds);
    QJReportBudget("global change: 1,000 subscribed blocks, 10 linked", g_globalEditMs, budgetMilliseconds);
    return 0;
}
