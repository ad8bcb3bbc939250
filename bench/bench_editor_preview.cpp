#include "QJBenchPage.h"
#include "QJBudget.h"
#include "editor/controllers/QJCairnsKitPluginViews.h"
#include "editor/controllers/QJMainViewController.h"
#include "editor/controllers/QJPageWalks.h"
#include "editor/views/QJMirrorBridge.h"
#include "editor/views/QJNodeTextEditor.h"
#include "editor/views/QJPreviewWrites.h"
#include "editor/views/QJURLProtocol.h"
#include "editor/QJPasteboardTypes.h"
#include "editor/views/QJDragData.h"
#include "editor/views/QJDropTarget.h"
#include "editor/views/QJWebControlView.h"
#include "editor/views/QJWebView.h"
#include "foundation/QJManualScheduler.h"
#include "foundation/QJPropertyList.h"
#include "host/RWDocument.h"
#include "host/ui/RWTextView.h"
#include "page/QJCairnsKitPlugin.h"
#include "kit/library/LibController.h"
#include "nodes/QJNodeContainer.h"
#include "nodes/QJNodeText.h"
#include "nodes/QJProperty.h"
#include "nodes/QJTopNode.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QMimeData>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

// The page editor on a page of 1,000 blocks in a real web view (run it under
// Xvfb: xvfb-run -a, and as root with QTWEBENGINE_DISABLE_SANDBOX=1). The
// model's display timers run on a manual clock that each measurement moves on
// at once, so a click's figure is the work, not the 0.05 s the model waits to
// gather redraws.
//
// Pinned, it runs as the benchmark runner runs it: `taskset -c N
// bench_editor_preview`. The web engine's processes (renderer, GPU or
// software compositor, utility) are started by this one and inherit its core,
// so the page's script, its layout and the editor's work all take turns on
// that one core, as on a machine with one free core. Unpinned, they spread
// over the cores the system gives them. Above its figures the run says which
// of the two it was.
namespace {

constexpr double clickBudgetMilliseconds = 16;
// A drag update is answered inside the event: well within a frame.
constexpr double dragUpdateBudgetMilliseconds = 16;
constexpr double openAnchorMilliseconds = 6000;
constexpr double displayDelaySeconds = 0.05;
// The longest delay a key-path edit's refresh waits before it re-renders.
constexpr double refreshDelaySeconds = 0.06;
constexpr double propertyBudgetMilliseconds = 16;
constexpr double typingBudgetMilliseconds = 16;
// The pause before each timed edit: a tenth of a second between keys is quick
// typing.
constexpr int settleMilliseconds = 100;

// Not measured until a benchmark sets them without an error.
double g_openMs = QJNotMeasured;
double g_clickMs = QJNotMeasured;
double g_clickSlowestMs = QJNotMeasured;
double g_dragUpdateMs = QJNotMeasured;
qsizetype g_fullSize = 0;
double g_fullMs = QJNotMeasured;
qsizetype g_deltaSize = 0;
double g_deltaMs = QJNotMeasured;
double g_sizeEditMs = QJNotMeasured;
double g_colourEditMs = QJNotMeasured;
qsizetype g_sizeReport = 0;
qsizetype g_colourReport = 0;
double g_typingMs = QJNotMeasured;

struct Editor
{
    Editor()
    {
        if (!library.isValid() || !QJBenchPage::writeLibrary(library.path()))
            std::abort();
        LibController::addItemsInFolder(library.path());
        QString problem;
        const QVariant plist = QJPropertyList::read(QJBenchPage::templatePlist(), &problem);
        root->addTemplateCairns(plist.toMap().value(QStringLiteral("cairns")).toList(), nullptr);
        QJPageWalks::makeAllChildrenPerformSelector(root, [](QJNode &node) { node.setTemplateMutable(true); });
        QJCairnsKitPluginViews::install([](QWidget *parent) { return new QJWebView(parent); });
        // A host document, whose undo manager takes the property edits' records.
        page->setDocument(document);
        root->setPlugin(page);
        view = static_cast<QWidget *>(page->userInteractionAndEditingView());
        view->resize(1200, 900);
        view->show();
        if (!QTest::qWaitForWindowExposed(view))
            std::abort();
        const auto *views = static_cast<QJCairnsKitPluginViews *>(page->views());
        controller = views->nodeController();
        webView = static_cast<QJWebView *>(views->webView());
        QObject::connect(webView->bridge(), &QJMirrorBridge::reported, [this](const QString &kind, qsizetype size) {
            lastKind = kind;
            lastSize = size;
        });
    }

    // Pumps the event loop and the manual clock until the condition holds.
    // Between events the thread sleeps as the editor's own event loop does: a
    // loop spinning here would take the core from the web engine's processes
    // it waits for, and the figures would count that contest. A steady tick
    // wakes it for conditions that only time makes true.
    bool waitFor(const std::function<bool()> &condition, int milliseconds = 60000)
    {
        QElapsedTimer timer;
        timer.start();
        QTimer tick;
        tick.start(5);
        while (!condition()) {
            if (clock->runMainQueue() > 0)
                continue;
            if (timer.elapsed() > milliseconds)
                return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        return true;
    }

    // Lets the preview finish what it was doing (painting the last change,
    // say) so that the next measurement counts its own work only: edits come
    // at a person's pace, each into a settled preview.
    void settle(int milliseconds)
    {
        QElapsedTimer timer;
        timer.start();
        waitFor([&] { return timer.elapsed() > milliseconds; });
    }

    QJManualSchedulerScope clock;
    QTemporaryDir library;
    std::shared_ptr<QJTopNode> root = QJNode::make<QJTopNode>();
    std::shared_ptr<RWDocument> document = std::make_shared<RWDocument>();
    std::shared_ptr<QJCairnsKitPlugin> page = QJCairnsKitPlugin::make();
    QWidget *view = nullptr;
    std::shared_ptr<QJMainViewController> controller;
    QJWebView *webView = nullptr;
    QString lastKind;
    qsizetype lastSize = 0;
};

Editor &editor()
{
    static Editor *instance = new Editor;
    return *instance;
}

// From the page shown to the load finished and the first snapshot taken.
void BM_OpenEditor(benchmark::State &state)
{
    Editor &e = editor();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        bool loaded = false;
        const auto connection = QObject::connect(e.webView, &QJWebView::documentLoaded, [&] { loaded = true; });
        e.lastKind.clear();
        e.controller->populateWithNewRootNode(e.root);
        e.page->pluginWasSelected();
        if (!e.waitFor([&] { return loaded && e.lastKind == QLatin1String("full"); }))
            state.SkipWithError("the page did not load");
        QObject::disconnect(connection);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        g_openMs = QJFigure(state, ms);
        g_fullSize = e.lastSize;
        state.SetIterationTime(ms / 1000);
    }
}
BENCHMARK(BM_OpenEditor)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// From the release delivered to the overlay until the engine's report shows
// the selection frame's class on the clicked block.
void BM_ClickSelectsBlock(benchmark::State &state)
{
    Editor &e = editor();
    // The cards: the blocks with a selection frame.
    QList<std::shared_ptr<QJNode>> cards;
    QJPageWalks::makeAllChildrenPerformSelector(e.root, [&](QJNode &node) {
        if (node.isSelectable() && e.webView->layoutMirror().element(node.mezElementId()))
            cards.append(node.shared_from_this());
    });
    if (cards.size() < 500) {
        state.SkipWithError("too few blocks with a frame");
        return;
    }
    // The redraws the page's opening left on the clock go out first, so that
    // the first click does not carry them.
    e.clock->advance(displayDelaySeconds);
    QElapsedTimer opened;
    opened.start();
    e.waitFor([&] { return opened.elapsed() > 1000; });
    std::vector<double> samples;
    int next = 0;
    for (auto _ : state) {
        const auto card = cards.at((next++ * 37) % cards.size());
        const auto target = e.webView->layoutMirror().element(card->mezElementId());
        if (!target) {
            state.SkipWithError("no frame element for the block");
            break;
        }
        const QPointF point = target->box.topLeft() + QPointF(4, 4);
        e.webView->scrollTo(QPointF(0, std::max(0.0, point.y() - 100)));
        e.waitFor([&] { return qAbs(e.webView->layoutMirror().scrollPosition().y() - std::max(0.0, point.y() - 100)) < 1; });
        // The scroll's repaint finishes before the click, so that it is not
        // counted as the click's work.
        e.settle(200);
        QTest::mousePress(e.webView->controlView(), Qt::LeftButton, {}, point.toPoint());

        const auto start = std::chrono::steady_clock::now();
        QTest::mouseRelease(e.webView->controlView(), Qt::LeftButton, {}, point.toPoint());
        e.clock->advance(displayDelaySeconds);
        const auto selection = e.controller->selection();
        const QString mezId = selection ? selection->mezElementId() : QString();
        const bool shown = e.waitFor([&] {
            const auto mez = e.webView->layoutMirror().element(mezId);
            return mez && mez->className.contains(QLatin1String("selected"));
        }, 10000);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (!shown) {
            state.SkipWithError("the selection frame never showed");
            break;
        }
        samples.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
    if (!samples.empty()) {
        g_clickMs = QJFigure(state, QJMedian(samples));
        g_clickSlowestMs = QJFigure(state, *std::max_element(samples.begin(), samples.end()));
    }
}
BENCHMARK(BM_ClickSelectsBlock)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

// A property of one card set through its QJProperty as an inspector row sets
// it (the undo record included), the model's delays advanced at once, until
// the mirror reports the card again: `changed` tells the report that shows it.
// *reportSize: the characters of the last report.
double propertyEdit(benchmark::State &state, const QVariantMap &definition, const QVariantList &values,
                    const std::function<bool(const QJMirrorElement &before, const QJMirrorElement &now)> &changed,
                    qsizetype *reportSize)
{
    Editor &e = editor();
    std::shared_ptr<QJNode> card;
    QJPageWalks::makeAllChildrenPerformSelector(e.root, [&](QJNode &node) {
        if (!card && node.isSelectable() && e.webView->layoutMirror().element(node.outerElementId()))
            card = node.shared_from_this();
    });
    if (!card) {
        state.SkipWithError("no card in the mirror");
        return QJNotMeasured;
    }
    const auto property = QJProperty::propertyWithDictionary(definition, card);
    const QString id = card->outerElementId();
    std::vector<double> samples;
    int next = 0;
    for (auto _ : state) {
        e.settle(settleMilliseconds);
        const auto before = e.webView->layoutMirror().element(id);
        const quint64 generation = e.webView->layoutMirror().generation();
        const auto start = std::chrono::steady_clock::now();
        property->setValue(values.at(next++ % values.size()));
        e.clock->advance(refreshDelaySeconds);
        const bool shown = e.waitFor([&] {
            const auto now = e.webView->layoutMirror().element(id);
            return e.webView->layoutMirror().generation() > generation && before && now && changed(*before, *now);
        }, 10000);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (!shown) {
            state.SkipWithError("the mirror never reported the edit");
            break;
        }
        samples.push_back(ms);
        *reportSize = e.lastSize;
        state.SetIterationTime(ms / 1000);
    }
    if (e.document->undoManager().undoActionName() != definition.value(QStringLiteral("title")).toString() + " Change")
        state.SkipWithError("the edits were not recorded");
    return samples.empty() ? QJNotMeasured : QJFigure(state, QJMedian(samples));
}

void BM_PropertyEditSize(benchmark::State &state)
{
    const QVariantMap padding{{QStringLiteral("id"), QStringLiteral("default###paddingWidth")},
                              {QStringLiteral("title"), QStringLiteral("Padding")},
                              {QStringLiteral("type"), QStringLiteral("number")},
                              {QStringLiteral("max"), 400}};
    g_sizeEditMs = propertyEdit(state, padding, {40, 10}, [](const QJMirrorElement &before, const QJMirrorElement &now) {
        return now.box.height() != before.box.height();
    }, &g_sizeReport);
}
BENCHMARK(BM_PropertyEditSize)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

// A colour: the block's markup is written again, and reported.
void BM_PropertyEditColour(benchmark::State &state)
{
    const QVariantMap colour{{QStringLiteral("id"), QStringLiteral("tint")},
                             {QStringLiteral("title"), QStringLiteral("Tint")},
                             {QStringLiteral("type"), QStringLiteral("color")}};
    g_colourEditMs = propertyEdit(state, colour, {QColor(200, 20, 20), QColor(20, 20, 200)},
                                  [](const QJMirrorElement &, const QJMirrorElement &) { return true; },
                                  &g_colourReport);
}
BENCHMARK(BM_PropertyEditColour)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

// One drag update over the page, answered from the mirror: a block type
// dragged across the blocks, each update over another block, so the target
// and its hints change every time.
void BM_DraggingUpdated(benchmark::State &state)
{
    Editor &e = editor();
    QJWebControlView *overlay = e.webView->controlView();
    QList<QPointF> points;
    QJPageWalks::makeAllChildrenPerformSelector(e.root, [&](QJNode &node) {
        if (const auto frame = node.isSelectable() ? e.webView->layoutMirror().element(node.mezElementId()) : std::nullopt)
            points.append(frame->box.topLeft() + QPointF(2, 2 + (points.size() % 2) * frame->box.height() * 0.8));
    });
    if (points.size() < 500 || !overlay->dropTarget()) {
        state.SkipWithError("too few blocks with a frame");
        return;
    }
    QMimeData data;
    data.setData(QJPasteboardTypes::QJCairnsSliceDragType, QJDragData::archivedDataWithString(QStringLiteral("image")));
    QJDragInfo drag{&data, {}, true};
    QJDropTarget &target = *overlay->dropTarget();
    target.draggingEntered(drag);
    std::vector<double> samples;
    int next = 0;
    for (auto _ : state) {
        drag.windowPoint = overlay->mapTo(overlay->window(), points.at((next++ * 37) % points.size()));
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(target.draggingUpdated(drag));
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        samples.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
    target.draggingEnded();
    g_dragUpdateMs = QJFigure(state, QJMedian(samples));
}
BENCHMARK(BM_DraggingUpdated)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

// One class write and the delta that answers it.
void BM_OneWriteDelta(benchmark::State &state)
{
    Editor &e = editor();
    const QString id = e.root->_children().first()->outerElementId();
    std::vector<double> samples;
    bool flip = false;
    for (auto _ : state) {
        const quint64 generation = e.webView->layoutMirror().generation();
        const auto start = std::chrono::steady_clock::now();
        e.webView->runWrites(QJsonArray{QJPreviewWrites::setClassName(id, flip ? QStringLiteral("out") : QStringLiteral("out hover inside"))});
        flip = !flip;
        if (!e.waitFor([&] { return e.webView->layoutMirror().generation() > generation; }, 10000)) {
            state.SkipWithError("the mirror never reported the write");
            break;
        }
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        samples.push_back(ms);
        g_deltaSize = e.lastSize;
        state.SetIterationTime(ms / 1000);
    }
    if (!samples.empty())
        g_deltaMs = QJFigure(state, QJMedian(samples));
}
BENCHMARK(BM_OneWriteDelta)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

// A line break typed into the in-place editor of a text element, from the
// insertion until the mirror reports the element's box grown by the line.
void BM_TypingGrowsText(benchmark::State &state)
{
    Editor &e = editor();
    // A text element in a column a third of the way down the page.
    QList<std::shared_ptr<QJNode>> columns;
    QJPageWalks::makeAllChildrenPerformSelector(e.root, [&](QJNode &node) {
        if (dynamic_cast<QJNodeContainer *>(&node) && node._parent() && node._parent() != e.root)
            columns.append(node.shared_from_this());
    });
    if (columns.isEmpty()) {
        state.SkipWithError("no column on the page");
        return;
    }
    const auto text = QJNodeText::initWithDefault(QStringLiteral("Typed here"));
    e.controller->addNodeToParent(text, columns.at(columns.size() / 3));
    const QString id = text->innerElementId();
    e.clock->advance(refreshDelaySeconds);
    if (!e.waitFor([&] { return e.webView->layoutMirror().element(id).has_value(); }, 30000)) {
        state.SkipWithError("the text element never showed");
        return;
    }
    const auto height = [&] {
        const auto element = e.webView->layoutMirror().element(id);
        return element ? element->box.height() : 0.0;
    };
    e.webView->scrollTo(QPointF(0, std::max(0.0, e.webView->layoutMirror().element(id)->box.top() - 100)));
    e.controller->clickRoad().startEditing(text);
    const auto editor = std::dynamic_pointer_cast<QJNodeTextEditor>(text->textEditView());
    if (!editor) {
        state.SkipWithError("no in-place editor");
        return;
    }
    RWTextView *view = editor->textView();
    view->moveCursor(QTextCursor::End);
    // The editor's first height settles before any key is timed.
    e.settle(500);
    std::vector<double> samples;
    for (auto _ : state) {
        e.settle(settleMilliseconds);
        const double before = height();
        const auto start = std::chrono::steady_clock::now();
        // Inserted as the text view inserts a typed key: the focus of a
        // benchmark's window is not the editor's concern here.
        view->insertPlainText(QStringLiteral("\n"));
        const bool grown = e.waitFor([&] { return height() > before; }, 10000);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (!grown) {
            state.SkipWithError("the element's box never grew");
            break;
        }
        samples.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
    e.controller->clickRoad().stopEditing();
    if (!samples.empty())
        g_typingMs = QJMedian(samples);
}
BENCHMARK(BM_TypingGrowsText)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

// A full report: the page loaded again.
void BM_FullSnapshot(benchmark::State &state)
{
    Editor &e = editor();
    for (auto _ : state) {
        e.lastKind.clear();
        const auto start = std::chrono::steady_clock::now();
        e.controller->updateWebView();
        if (!e.waitFor([&] { return e.lastKind == QLatin1String("full"); }))
            state.SkipWithError("the page did not report again");
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        g_fullMs = QJFigure(state, ms);
        g_fullSize = e.lastSize;
        state.SetIterationTime(ms / 1000);
    }
}
BENCHMARK(BM_FullSnapshot)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// How the run was pinned, from the cores this process may run on, which the
// web engine's processes inherit.
QByteArray pinning()
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof(cores), &cores) != 0)
        return QByteArrayLiteral("cores unknown");
    const int count = CPU_COUNT(&cores);
    if (count != 1)
        return QByteArray::number(count) + " cores: the web engine's processes spread over them";
    int core = 0;
    while (!CPU_ISSET(core, &cores))
        ++core;
    return "pinned to core " + QByteArray::number(core) + ": the web engine's processes share it with the editor";
}

// "12.34 ms", or "not measured".
QByteArray milliseconds(double figure, int decimals)
{
    return std::isnan(figure) ? QByteArrayLiteral("not measured") : QByteArray::number(figure, 'f', decimals) + " ms";
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QJURLProtocol::registerScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QJWebView::chooseDrawing();
    QApplication app(argc, argv);
    // Run from the build's bin folder, the page script and styles are the ones
    // the build put in its lib folder, not beside the executable.
    if (qEnvironmentVariableIsEmpty("CAIRNS_RESOURCES")) {
        const QString built = QDir(QCoreApplication::applicationDirPath())
                                  .absoluteFilePath(QStringLiteral("../lib/QJCairnsKit.resources"));
        if (QFileInfo(built).isDir())
            qputenv("CAIRNS_RESOURCES", QFile::encodeName(QDir::cleanPath(built)));
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("%s\n", pinning().constData());
    bool measured = QJReportBudget("click selects a block on a 1,000-block page (median)", g_clickMs, clickBudgetMilliseconds);
    std::printf("  (the slowest of the clicks: %s)\n", milliseconds(g_clickSlowestMs, 1).constData());
    std::printf("  (the model's display delay of %.0f ms, advanced at once here, comes on top in use)\n",
                displayDelaySeconds * 1000);
    measured &= QJReportBudget("property edit reaches the preview on a 1,000-block page: a size (median)", g_sizeEditMs,
                               propertyBudgetMilliseconds);
    measured &= QJReportBudget("property edit reaches the preview on a 1,000-block page: a colour (median)",
                               g_colourEditMs, propertyBudgetMilliseconds);
    std::printf("  (the model's refresh delay of %.0f ms, advanced at once here, comes on top in use; the last reports "
                "held %lld characters for the size, %lld for the colour)\n",
                refreshDelaySeconds * 1000, static_cast<long long>(g_sizeReport), static_cast<long long>(g_colourReport));
    measured &= QJReportBudget("a line typed in place: the element's box follows in the mirror (median)", g_typingMs,
                               typingBudgetMilliseconds);
    std::printf("  (each edit and each line comes %d ms after the last, into a settled preview)\n", settleMilliseconds);
    measured &= QJReportBudget("one drag update on a 1,000-block page (median)", g_dragUpdateMs,
                               dragUpdateBudgetMilliseconds);
    measured &= QJReportBudget("editor opened on a 1,000-block page: loaded and first snapshot", g_openMs,
                               openAnchorMilliseconds);
    std::printf("full snapshot: %lld characters, reload and report %s\n", static_cast<long long>(g_fullSize),
                milliseconds(g_fullMs, 1).constData());
    std::printf("one-write delta: %lld characters, write to report %s (median)\n", static_cast<long long>(g_deltaSize),
                milliseconds(g_deltaMs, 2).constData());
    measured = measured && !std::isnan(g_fullMs) && !std::isnan(g_deltaMs);
    if (!measured)
        std::printf("some figures were not measured: see the errors above\n");
    return measured ? 0 : 1;
}
