// Publishing and previewing a page of many sample blocks, through the host
// program's publishing library and the loaded framework, as `cairns publish`
// does. Budgets: 1,000 blocks under 100 ms on one core for the whole publish
// and for the preview render from cold caches; 10,000 blocks at most ten
// times the 1,000-block figure, as work linear in the blocks takes. A run that
// could not measure (the framework or the sample blocks did not load, a page
// had problems) exits 1.

#include "QJBudget.h"
#include "QJExitCode.h"
#include "QJFrameworkLoader.h"
#include "QJFrameworkTexts.h"
#include "framework/QJPreviewEntryPoints.h"
#include "publish/QJPageCalls.h"
#include "publish/QJPublishReport.h"
#include "publish/QJSitePublisher.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <time.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <vector>
#include <string>

namespace {

constexpr double kBudgetMilliseconds = 100.0;
constexpr double kScaleBudget = 10.0;

// One dictionary of the saved-template form, written as XML property-list text.
class Item
{
public:
    explicit Item(const char *type) { text(QStringLiteral("type"), QString::fromLatin1(type)); }

    Item &text(const QString &key, const QString &value)
    {
        m_xml += QStringLiteral("<key>%1</key><string>%2</string>").arg(key, value.toHtmlEscaped());
        return *this;
    }
    Item &number(const QString &key, int value)
    {
        m_xml += QStringLiteral("<key>%1</key><integer>%2</integer>").arg(key).arg(value);
        return *this;
    }
    Item &field(const char *name, int value) { return number(QStringLiteral("default###") + QLatin1String(name), value); }
    Item &colour(const char *name, const QString &value)
    {
        return text(QStringLiteral("default###") + QLatin1String(name), value);
    }
    Item &children(const QString &items)
    {
        m_xml += QStringLiteral("<key>cairns</key><array>%1</array>").arg(items);
        return *this;
    }
    QString xml() const { return QStringLiteral("<dict>") + m_xml + QStringLiteral("</dict>"); }

private:
    QString m_xml;
};

QString colourFor(int i)
{
    return QStringLiteral("#%1").arg((i * 2654435761u) & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}

// A Panel with values, a conditional heading (shown when not empty) and the
// layout settings that write CSS.
Item panel(int i, bool heading)
{
    Item item("org.example.cairns.panel");
    item.text(QStringLiteral("heading"), heading ? QStringLiteral("Panel %1").arg(i) : QString())
        .text(QStringLiteral("text"), QStringLiteral("Text of block %1 & <friends>").arg(i))
        .number(QStringLiteral("minHeight"), i % 7 * 10)
        .field("backgroundMode", 1)
        .colour("backgroundColor", colourFor(i))
        .field("paddingWidth", i % 5 * 4);
    switch (i % 4) {
    case 0:
        item.field("widthMode", 1).field("width", 50 + i % 50).field("position", 1);
        break;
    case 1:
        item.colour("borderColor", colourFor(i + 1)).field("borderWidth", 2).field("borderRadius", 6);
        break;
    case 2:
        item.field("widthMode", 3).field("fixedWidth", 200).field("marginWidth", 8);
        break;
    default:
        item.field("borderRadiusAdvanced", 1).field("borderRadiusTopLeft", 5).field("marginAdvanced", 1)
            .field("marginWidthTop", 4);
    }
    return item;
}

// A page of `blocks` sample blocks (a multiple of ten), in groups of ten: a
// Panel holding a container of three floated Panels, a Greeter (a jQuery
// closure script and an asset) and five Panels side by side at the top level.
QByteArray pageOfBlocks(int blocks)
{
    QString items;
    for (int group = 0; group < blocks / 10; ++group) {
        const int first = group * 10;
        QString boxes;
        for (int box = 1; box <= 3; ++box)
            boxes += panel(first + box, false).field("widthMode", 3).field("fixedWidth", 180).xml();
        items += panel(first, true).children(Item("%cairn%").children(boxes).xml()).xml();
        items += Item("org.example.cairns.greeter").text(QStringLiteral("greeting"), QStringLiteral("Hi %1").arg(group)).xml();
        for (int flat = 5; flat < 10; ++flat)
            items += panel(first + flat, flat % 2).xml();
    }
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                          "<key>type</key><string>template</string><key>cairns</key><array>%1</array></dict></plist>")
        .arg(items)
        .toUtf8();
}

struct Framework
{
    QJFrameworkLoader loader;
    QJPageCalls calls;
    QJCairnsKitPagePreviewHTMLFunction previewHTML = nullptr;
    QJFrameworkTexts texts;
    bool ready = false;
};

Framework &framework()
{
    static Framework *shared = [] {
        auto *f = new Framework;
        QString error;
        if (!f->loader.load(QCoreApplication::applicationDirPath()) || !f->calls.resolve(f->loader, &error)) {
            std::fprintf(stderr, "bench_publish: %s %s\n", qPrintable(f->loader.errorString()), qPrintable(error));
            return f;
        }
        const QString samples = QStringLiteral(QJ_SOURCE_DIR "/examples/blocks");
        f->ready = f->loader.resolveInto(f->previewHTML, "QJCairnsKitPagePreviewHTML") && f->texts.resolve(f->loader)
                   && f->calls.loadLibraryFolder(samples) > 0;
        if (!f->ready)
            std::fprintf(stderr, "bench_publish: the framework or the sample blocks in %s did not load\n",
                         qPrintable(samples));
        return f;
    }();
    return *shared;
}

// A page object with a freshly built root: every cache is cold.
QJPageHandle *builtPage(const QByteArray &plist, QString *error)
{
    const Framework &f = framework();
    QJPageHandle *page = f.calls.createPage(QStringLiteral("1"), QStringLiteral("Bench"), QString(),
                                            QStringLiteral("index.html"));
    QList<QJPageProblem> problems;
    if (f.calls.buildRoot(page, plist, QString(), &problems, error) != 0 && error->isEmpty()) {
        const QJPageDescription description{QStringLiteral("1"), QStringLiteral("Bench"), QString(),
                                            QString()};
        QStringList lines;
        for (const QJPageProblem &problem : problems)
            lines << problem.line(description);
        *error = lines.join(QLatin1Char('\n'));
    }
    return page;
}

// The median milliseconds of each benchmark and size, for the budget lines.
std::map<std::string, std::map<int, double>> &figures()
{
    static std::map<std::string, std::map<int, double>> all;
    return all;
}

// CPU time of this thread: the cost on one core, which a loaded machine's
// waiting for a core does not change (file writes' system time included).
struct Clock
{
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<Clock, duration>;
    static time_point now()
    {
        timespec spec{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spec);
        return time_point(duration(std::int64_t(spec.tv_sec) * 1000000000 + spec.tv_nsec));
    }
};

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One timed run of the page: its milliseconds, or none with *problem set.
using TimedRun = std::function<std::optional<double>(const QByteArray &plist, QString *problem)>;

// Runs the page of state.range(0) blocks once untimed, then once per
// iteration, and records the median run. The untimed run puts each size in a
// process that has handled a page of that size, as a running editor has:
// otherwise the allocator's first growth to the page's size lands in the timed
// runs, and a large page, run fewer times, carries more of it than a small
// one. The median keeps one slow moment of a shared machine from deciding a
// figure.
bool g_failed = false;

void fail(benchmark::State &state, const QString &why)
{
    g_failed = true;
    state.SkipWithError(qPrintable(why));
}

void measure(benchmark::State &state, const char *name, const TimedRun &run)
{
    if (!framework().ready)
        return fail(state, QStringLiteral("the framework did not load"));
    const QByteArray plist = pageOfBlocks(int(state.range(0)));
    QString problem;
    if (!getenv("NOWARM") && !run(plist, &problem))
        return fail(state, problem);
    std::vector<double> times;
    for (auto _ : state) {
        const std::optional<double> milliseconds = run(plist, &problem);
        if (!milliseconds)
            return fail(state, problem);
        times.push_back(*milliseconds);
    }
    const double median = QJMedian(times);
    figures()[name][int(state.range(0))] = median;
    state.counters["median_ms"] = median;
}

// The whole publish: the page built from its saved template, rendered, and
// written with its files into a temporary folder.
void Publish(benchmark::State &state)
{
    Framework &f = framework();
    QTemporaryDir out;
    const QJSitePublisher publisher(f.calls);
    QJSiteDescription site;
    site.title = QStringLiteral("Bench");
    site.pages << QJPageDescription{QStringLiteral("1"), QStringLiteral("Bench"), QString(), QString()};
    measure(state, "publish", [&](const QByteArray &plist, QString *problem) -> std::optional<double> {
        const auto start = Clock::now();
        QJPageHandle *page = builtPage(plist, problem);
        QJPublishReport report;
        publisher.publishPages(site, {{page, {}}}, out.path(), true, report);
        const QString written = report.publishedPages().value(0);
        f.calls.destroyPage(page);
        const double milliseconds = millisecondsSince(start);
        if (written.isEmpty())
            *problem += QStringLiteral("nothing was written\n");
        if (report.exitCode() != QJExitCode::Ok)
            *problem += report.lines().join(QLatin1Char('\n'));
        return problem->isEmpty() ? std::optional<double>(milliseconds) : std::nullopt;
    });
}

// The editing preview's body from a root built just before, so every preview
// cache is cold; the build is not timed.
void PreviewRender(benchmark::State &state)
{
    Framework &f = framework();
    measure(state, "preview render", [&](const QByteArray &plist, QString *problem) -> std::optional<double> {
        QJPageHandle *page = builtPage(plist, problem);
        const auto start = Clock::now();
        const auto body = f.texts.keep(f.previewHTML(page, nullptr));
        const double milliseconds = millisecondsSince(start);
        const bool empty = !body || !*body;
        f.calls.destroyPage(page);
        if (empty)
            *problem += QStringLiteral("no preview");
        return problem->isEmpty() ? std::optional<double>(milliseconds) : std::nullopt;
    });
}

void reportBudgets()
{
    std::printf("\n");
    for (const auto &[name, bySize] : figures()) {
        const auto small = bySize.find(1000);
        const auto large = bySize.find(10000);
        if (small == bySize.end())
            continue;
        QJReportBudget((name + ", 1,000 blocks").c_str(), small->second, kBudgetMilliseconds);
        if (large == bySize.end())
            continue;
        QJReportBudget((name + ", 10,000 blocks").c_str(), large->second, kScaleBudget * small->second);
        std::printf("%-60s %10.2fx      budget %8.2fx      %s\n", (name + ", 10,000 / 1,000 blocks").c_str(),
                    large->second / small->second, kScaleBudget,
                    large->second <= kScaleBudget * small->second ? "ok" : "OVER BUDGET");
    }
}

} // namespace

// Enough runs for a steady median: thirty of the small page, seven of the large.
BENCHMARK(Publish)->Arg(1000)->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(Publish)->Arg(10000)->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK(PreviewRender)->Arg(1000)->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(PreviewRender)->Arg(10000)->Iterations(7)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QJPinToOneCore();

    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    reportBudgets();
    benchmark::Shutdown();
    return g_failed ? 1 : 0;
}
