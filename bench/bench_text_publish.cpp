/*
 * Builds a 1,000-block page once and times publishing it in two ways. Google Benchmark repeats the
 * publication and records how many characters it produced. reportBudget then builds a fresh page
 * and keeps the fastest of five timed publications, which QJReportBudget weighs against the
 * millisecond budget. Each publication asks the root for its markup, then its CSS, then its
 * script, through the page plugin.
 */
#include "QJBudget.h"

#include "foundation/QJManualScheduler.h"
#include "foundation/QJStyledText.h"
#include "host/RWLink.h"
#include "host/RWTextViewPluginClient.h"
#include "kit/QJPreviewEditor.h"
#include "nodes/QJNodeText.h"
#include "nodes/QJPagePlugin.h"
#include "nodes/QJTopNode.h"

#include <QColor>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>

// Publishing a page of 1,000 blocks, half of them holding a styled text
// element: the root's published markup, the page's CSS and its script, as the
// loader asks for them. Every text goes through the styled-text exporter
// (bold, italic, a link, colours, two paragraphs) and every fifth carries text
// styles, so its CSS rule and span are written too.
namespace {

// The limit for the fastest of the five rounds in reportBudget, in milliseconds.
constexpr double budgetMilliseconds = 100;
// Text goes only on even indices, so 500 blocks hold text. Text styles go only where i % 10 == 0
// (0, 10, 20 …), so 100 of those 500 texts carry them.
constexpr int blockCount = 1000;

// A page being published: export parameters, a host page and a files folder.
class PublishPage : public RWTextViewPluginClient, public QJPagePlugin
{
public:
    // A fixed ID, so every publication addresses the same page.
    QString pageID() const override { return QStringLiteral("bench"); }
    std::optional<QVariantMap> exportParams() const override
    {
        // Publish mode, with files written under a folder named "files" inside the temporary
        // directory.
        return QVariantMap{{QStringLiteral("mode"), QStringLiteral("publish")},
                           {QStringLiteral("filesFolderName"), QStringLiteral("files")}};
    }
    // No editor controller and no document: publishing runs against the node tree alone.
    std::shared_ptr<QJPreviewEditor> nodeController() const override { return nullptr; }
    bool hasDocument() const override { return false; }
    // Both bases supply a host page; this override picks the text-view client's.
    std::shared_ptr<RWPage> hostPage() const override { return RWTextViewPluginClient::hostPage(); }
    // QTemporaryDir removes its directory when the page object is destroyed, so each benchmark run
    // cleans up its own files.
    QString tempFilesDirectory() const override { return folder.path(); }

    QTemporaryDir folder;
};

// Four runs: plain words, a bold Helvetica font map, a link numbered by the block, and a coloured
// Times-Italic run whose text holds the characters < & > and a newline.
QJStyledText sampleText(int index)
{
    QJStyledText text(QStringLiteral("Block %1 opens with plain words, ").arg(index));
    text.append(QStringLiteral("then bold ones"),
                {{QJStyledText::fontAttribute,
                  QVariantMap{{QStringLiteral("NSName"), QStringLiteral("Helvetica-Bold")},
                              {QStringLiteral("NSSize"), 14.0}}}});
    text.append(QStringLiteral(", a link"),
                {{QJStyledText::linkAttribute,
                  QVariant::fromValue(RWLink::initWithHREF(QStringLiteral("https://example.com/%1").arg(index), false))}});
    text.append(QStringLiteral(" and colour <&>.\nA second paragraph in italics."),
                {{QJStyledText::foregroundColorAttribute, QColor(0x33, 0x66, 0x99)},
                 {QJStyledText::fontAttribute, QVariantMap{{QStringLiteral("NSName"), QStringLiteral("Times-Italic")}}}});
    return text;
}

// The plugin is built before the root, because members initialise in declaration order; makePage
// then hands it to the root.
struct Page
{
    std::shared_ptr<PublishPage> plugin = std::make_shared<PublishPage>();
    std::shared_ptr<QJTopNode> root = QJNode::make<QJTopNode>();
};

// Trace: i = 0 gives a padded block holding a styled text with font size, line spacing and line
// height set; i = 2 gives the text without those; i = 1 gives an empty padded block. The plugin is
// set only after all 1,000 blocks are attached.
Page makePage()
{
    Page page;
    for (int i = 0; i < blockCount; ++i) {
        auto block = QJNode::make();
        block->setPaddingWidth(8);
        if (i % 2 == 0) {
            auto text = QJNode::make<QJNodeText>();
            text->setAttributedText(QVariant::fromValue(sampleText(i)));
            if (i % 10 == 0) {
                text->setFontSize(120);
                text->setLineSpacingIndex(3);
                text->setLineHeight(150);
            }
            block->addNode(text);
        }
        page.root->addNode(block);
    }
    page.root->setPlugin(page.plugin);
    return page;
}

qsizetype publish(Page &page)
{
    // An empty prefix, then CSS, then script: the order in which the loader asks for them.
    const QString html = page.root->contentHTMLWithPrefix(QString(), page.plugin);
    const QString css = page.root->cssEach();
    const QString js = page.root->jsEach();
    // The combined length stays in use, so the optimiser cannot drop the work, and reportBudget
    // can treat zero as a failed publication.
    return html.size() + css.size() + js.size();
}

// The page is built once, outside the timed loop, so only publishing is measured.
void BM_PublishTextPage(benchmark::State &state)
{
    QJManualSchedulerScope scheduler;
    Page page = makePage();
    qsizetype characters = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(characters = publish(page));
    // The count comes from the last iteration; every iteration publishes the same page.
    state.counters["characters"] = double(characters);
}
BENCHMARK(BM_PublishTextPage)->Unit(benchmark::kMillisecond);

// The budget: the best of a few single publications, on one core.
void reportBudget()
{
    QJManualSchedulerScope scheduler;
    Page page = makePage();
    // Starts far above any real time, so the first round always replaces it.
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
        const auto start = std::chrono::steady_clock::now();
        // A publication of zero characters means nothing was published; the program stops rather
        // than report a time for it.
        if (publish(page) == 0)
            std::abort();
        const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
        best = std::min(best, spent.count());
    }
    QJReportBudget("publish a 1,000-block page, half styled text", best, budgetMilliseconds);
}

} // namespace

// The QCoreApplication exists before any Qt object the benchmarks create. The budget is reported
// after the benchmarks and before the library shuts down.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    reportBudget();
    benchmark::Shutdown();
    return 0;
}
