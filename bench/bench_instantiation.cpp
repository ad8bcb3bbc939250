/*
 * Times template work on blocks: the repeat expander on a "%[repeat" header followed by 10,000
 * spaces with three different tails, re-populating a typical block's template, and populating a
 * long template of 500 placeholders. Each block is written as a bundle into a temporary folder,
 * added to the library for one benchmark and removed after it. BudgetReporter prints the usual
 * console table and then checks every run named in budgets() against its figure in milliseconds,
 * so a benchmark left out of that table, such as PopulateManyPlaceholders, is printed but never
 * checked.
 */
#include "QJBudget.h"

#include "foundation/QJPropertyList.h"
#include "kit/library/LibController.h"
#include "kit/QJSlice.h"
#include "nodes/QJNode.h"
#include "nodes/template/QJRepeatContext.h"
#include "nodes/template/QJRepeatExpander.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <string>

using namespace Qt::Literals::StringLiterals;

namespace {

// A context with nothing behind it: custom strings come back empty, preview mode is off and there
// are no custom items. Custom values live in the map, so a value the expander sets is the one it
// reads back.
class BenchContext : public QJRepeatContext
{
public:
    QString stringForCustom(const QString &, const QVariantMap &, bool, const QString &) override { return QString(); }
    bool isPreviewMode() const override { return false; }
    QVariant customValue(const QString &identifier) const override { return custom.value(identifier); }
    QVariantList customItems() const override { return {}; }
    void setCustomValue(const QString &identifier, const QVariant &value) override { custom.insert(identifier, value); }
    QVariantMap custom;
};

// The budgets, in milliseconds, by benchmark name.
const std::map<std::string, double> &budgets()
{
    // Keys must match the registered benchmark names exactly, because the reporter looks runs up
    // by benchmark_name(). 0.02 ms is 20 microseconds.
    static const std::map<std::string, double> table = {
        {"RepeatHeaderThenSpaces", 10},
        {"RepeatHeaderThenSpacesClosed", 10},
        {"RepeatHeaderThenSpacesClosedWithEnd", 10},
        {"RepopulateTypicalBlock", 0.02},
    };
    return table;
}

// Each pass copies the input because replaceRepeats takes the text by non-const reference; without
// the copy, later passes would run on text an earlier pass had already rewritten.
void runRepeats(benchmark::State &state, const QString &input)
{
    BenchContext context;
    for (auto _ : state) {
        QString text = input;
        QJRepeatExpander::replaceRepeats(text, context);
        benchmark::DoNotOptimize(text);
    }
}

// The three repeat inputs share this run of spaces and differ only in their tail: none, a closing
// "]%", or a closing "]%" plus a matching "%[endrepeat]%".
const QString spaces = QString(10000, u' ');

void RepeatHeaderThenSpaces(benchmark::State &state)
{
    runRepeats(state, u"%[repeat"_s + spaces);
}
BENCHMARK(RepeatHeaderThenSpaces);

void RepeatHeaderThenSpacesClosed(benchmark::State &state)
{
    runRepeats(state, u"%[repeat"_s + spaces + u"]%x"_s);
}
BENCHMARK(RepeatHeaderThenSpacesClosed);

void RepeatHeaderThenSpacesClosedWithEnd(benchmark::State &state)
{
    runRepeats(state, u"%[repeat"_s + spaces + u"]%x%[endrepeat]%"_s);
}
BENCHMARK(RepeatHeaderThenSpacesClosedWithEnd);

// A block type in folder with ten definitions (nine texts and a count of five)
// and the given template.
std::shared_ptr<QJSlice> blockWithTemplate(const QString &folder, const QString &name, const QByteArray &templateText)
{
    // mkpath makes the whole chain <folder>/<name>.cairn/Contents/Resources, so Info.plist and
    // t.html can be written into it without further checks.
    const QString path = QDir(folder).filePath(name + u".cairn"_s);
    QDir().mkpath(path + u"/Contents/Resources"_s);
    QVariantList definitions;
    for (int i = 0; i < 9; ++i)
        definitions << QVariantMap{{u"id"_s, u"p%1"_s.arg(i)}, {u"type"_s, u"input"_s}, {u"default"_s, u"v%1"_s.arg(i)}};
    // The slider's default of 5 is the count that "%[repeat items]%" in typicalBlock repeats over.
    definitions << QVariantMap{{u"id"_s, u"items"_s}, {u"type"_s, u"slider"_s}, {u"default"_s, 5}};
    // The identifier takes the lowercased name, so "Typical" becomes "org.example.bench.typical";
    // the one html template it names is the t.html written below.
    QJPropertyList::writeFile(QVariantMap{{u"CFBundleIdentifier"_s, u"org.example.bench."_s + name.toLower()},
                                          {u"title"_s, name},
                                          {u"templates"_s, QVariantList{QVariantMap{{u"type"_s, u"html"_s},
                                                                                    {u"fileName"_s, u"t.html"_s}}}},
                                          {u"customItems"_s, definitions}},
                              path + u"/Contents/Info.plist"_s, QJPropertyList::Format::Xml);
    QFile html(path + u"/Contents/Resources/t.html"_s);
    html.open(QIODevice::WriteOnly);
    html.write(templateText);
    html.close();
    return QJSlice::sliceWithPath(path);
}

// A typical block: three placeholders, one repeat of five, ten definitions.
std::shared_ptr<QJSlice> typicalBlock(const QString &folder)
{
    return blockWithTemplate(
        folder, u"Typical"_s,
        "<div class=\"typical\" id=\"%id%\">\n  <h2>%text=\"Title\"%</h2>\n  %image -width=80%\n"
        "  <ul>%[repeat items]%<li class=\"i%id=repeatIndex%\">%id=p1%</li>%[endrepeat]%</ul>\n"
        "  <div class=\"more\">%html%</div>\n</div>\n");
}

// Setup stays outside the timed loop: the slice is added to the library, a node is made and
// populated once, and its htmlEach() text is kept. Each pass puts that same text back before
// repopulating, so every pass starts from identical input.
void RepopulateTypicalBlock(benchmark::State &state)
{
    QTemporaryDir folder;
    const auto slice = typicalBlock(folder.path());
    LibController::addItem(slice);
    const auto node = QJNode::nodeWithSlice(slice);
    node->populateTemplate();
    const QString html = slice->htmlEach();
    for (auto _ : state) {
        node->setTemplateHTML(html);
        node->repopulateTemplate();
        benchmark::DoNotOptimize(node->templateHTML());
    }
    LibController::removeAllItems();
}
BENCHMARK(RepopulateTypicalBlock);

// A long template of many editable areas: each placeholder found costs no new
// reading of the text before it.
void PopulateManyPlaceholders(benchmark::State &state)
{
    QByteArray templateText;
    // 100 sections of five placeholders each (a text, two ids, an image and an html area), 500 in
    // all.
    for (int i = 0; i < 100; ++i)
        templateText += "<section class=\"s\"><h3>%text=\"Heading\"%</h3><p>%id=p1% and %id=p2%</p>%image -width=80%"
                        "<div class=\"more\">%html%</div></section>\n";
    QTemporaryDir folder;
    const auto slice = blockWithTemplate(folder.path(), u"Long"_s, templateText);
    LibController::addItem(slice);
    for (auto _ : state) {
        // A fresh node each pass, so population always starts from the untouched template rather
        // than an already filled one.
        const auto node = QJNode::nodeWithSlice(slice);
        node->populateTemplate();
        benchmark::DoNotOptimize(node->templateHTML());
    }
    LibController::removeAllItems();
}
BENCHMARK(PopulateManyPlaceholders);

// Keeps the console output and, for budgeted runs only, stores the adjusted real time in
// milliseconds. The time arrives in the run's own unit; multiplying by 1000 and dividing by that
// unit's multiplier converts it, e.g. 15,000 ns × 1000 / 1e9 = 0.015 ms. Finalize reports after
// every run, and at() cannot fail because only names found in the table were stored.
class BudgetReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            const auto found = budgets().find(run.benchmark_name());
            if (found != budgets().end())
                m_figures.emplace_back(run.benchmark_name(), run.GetAdjustedRealTime() * 1000.0
                                                                  / benchmark::GetTimeUnitMultiplier(run.time_unit));
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto &[name, milliseconds] : m_figures)
            QJReportBudget(name.c_str(), milliseconds, budgets().at(name));
    }

private:
    std::vector<std::pair<std::string, double>> m_figures;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    BudgetReporter reporter;
    // The reporter passed here takes the place of the default console reporter, so the budget
    // lines follow the table.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
