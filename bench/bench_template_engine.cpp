/*
 * Times QJTemplateEngine on inputs built to stress its token and conditional passes: long unclosed
 * tokens, operator runs, and unbalanced if/else tags. It also times a typical 2 KB block, both
 * whole and split into its token and conditional halves. Each run copies the input and renders it
 * against a BenchContext whose custom values come from a hash. BudgetReporter prints the usual
 * console table, collects the CPU time of each run named in budgets(), and lists those lines
 * against their budgets at Finalize. Runs absent from that table, such as the two halves, get no
 * budget line.
 */
#include "QJBudget.h"

#include "nodes/template/QJTemplateContext.h"
#include "nodes/template/QJTemplateEngine.h"

#include <QHash>
#include <QString>

#include <map>
#include <string>

using namespace Qt::Literals::StringLiterals;

namespace {

class BenchContext : public QJTemplateContext
{
public:
    // Custom values are looked up by key alone; an unknown key yields an empty string, and the
    // other arguments are ignored.
    QHash<QString, QString> values;
    // No shown code assigns it, so every context here renders outside preview mode.
    bool preview = false;

    QString stringForCustom(const QString &key, const QVariantMap &, bool, const QString &) override
    {
        return values.value(key);
    }
    bool isPreviewMode() const override { return preview; }
};

// The budgets, in milliseconds, by benchmark name.
const std::map<std::string, double> &budgets()
{
    // Keys must match the benchmark function names exactly, because the reporter looks up
    // run_name.function_name; a name left out gets no budget line.
    static const std::map<std::string, double> table = {
        {"UnclosedTokenDigits", 10},       {"UnclosedTokenDigitsThenPercent", 10},
        {"OperatorRun", 10},               {"OperatorRunClosed", 10},
        {"OpeningTagsWithoutEndif", 10},   {"ElsesWithoutEndif", 10},
        {"ConditionalsThenMalformedTag", 10}, {"ThousandConditionals60KB", 50},
        {"TypicalBlockTemplate", 0.05},
    };
    return table;
}

// Renders a text as the token passes do: smart-info rounds, then the conditional loop.
void render(QString &text, BenchContext &context, bool forPublish)
{
    // Tokens go first, so that conditions holding tokens, such as "%id=count% > 3", are plain
    // values when the conditionals are evaluated.
    QJTemplateEngine::replaceSmartInfoUntilDone(text, context, forPublish, QString());
    QJTemplateEngine::replaceConditionalsIn(text, forPublish, context);
}

void runRender(benchmark::State &state, const QString &input, bool forPublish)
{
    BenchContext context;
    context.values = {{u"title"_s, u"A title"_s}, {u"count"_s, u"4"_s}};
    for (auto _ : state) {
        // Rendering edits the text in place, so each iteration starts from a fresh copy; otherwise
        // later iterations would render text that is already rendered.
        QString text = input;
        render(text, context, forPublish);
        benchmark::DoNotOptimize(text);
    }
}

// Nine operator characters repeated 1,112 times give 10,008 characters; left(10000) trims the
// result to 10,000.
const QString operatorRun = QString(u"=!-<+>*&|"_s).repeated(1112).left(10000);

void UnclosedTokenDigits(benchmark::State &state)
{
    // A token opened with "%id=a" followed by 10,000 digits and no closing percent sign.
    runRender(state, u"%id=a"_s + QString(10000, u'7') + u" x"_s, false);
}

void UnclosedTokenDigitsThenPercent(benchmark::State &state)
{
    // The same unclosed token, with a lone percent sign much later in the text.
    runRender(state, u"%id=a"_s + QString(10000, u'7') + u" x and later 100%"_s, false);
}

void OperatorRun(benchmark::State &state)
{
    // An expression opened by "%(" over the 10,000-character operator run, never closed.
    runRender(state, u"%("_s + operatorRun, true);
}

void OperatorRunClosed(benchmark::State &state)
{
    // The same run closed by ")%".
    runRender(state, u"%("_s + operatorRun + u")%"_s, true);
}

void OpeningTagsWithoutEndif(benchmark::State &state)
{
    // 5,000 opening tags with no endif anywhere.
    runRender(state, u"%[if 1]%a"_s.repeated(5000), true);
}

void ElsesWithoutEndif(benchmark::State &state)
{
    // One opening tag followed by 5,000 else tags and no endif.
    runRender(state, u"%[if 1]%"_s + u"a%[else]%"_s.repeated(5000), true);
}

void ConditionalsThenMalformedTag(benchmark::State &state)
{
    // 5,000 well-formed conditionals, then one whose condition is the unknown word "foo".
    runRender(state, u"%[if 1]%a%[else]%b%[endif]%"_s.repeated(5000) + u"%[if foo]%x%[endif]%"_s, true);
}

// 1,000 conditionals of every kind, nested and in sequence, in about 60 KB.
QString thousandConditionals()
{
    // Each group holds five conditionals (edit, 1, !preview, the nested 0, and an expression), so
    // 200 groups give 1,000.
    const QString group = u"<div class=\"row\">\n"
                          "  %[if edit]%<span class=\"hint\">Editing this row</span>%[endif]%\n"
                          "  %[if 1]%<p>The first paragraph.</p>%[else]%<p>none</p>%[endif]%\n"
                          "  %[if !preview]%<b>%[if 0]%zero%[else]%one%[endif]%</b>%[endif]%\n"
                          "  %[if %( 3 > 2 )%]%<i>three is more than two</i>%[endif]%\n"
                          "  <p>Filler.</p>\n"
                          "</div>\n"_s;
    return group.repeated(200);
}

void ThousandConditionals60KB(benchmark::State &state)
{
    static const QString input = thousandConditionals();
    // The counter is QString length divided by 1,000, so it counts UTF-16 units in thousands.
    state.counters["KB"] = double(input.size()) / 1000;
    runRender(state, input, true);
}

// Our typical block: about 2 KB of markup, 12 tokens (two with modifiers, one
// whose value holds a token), 4 conditionals (one nested, one with else) and 2
// expressions.
QString typicalBlock()
{
    return u"<div class=\"qj-card %id=style%\" id=\"card-%id=uid%\" style=\"color: %id=color%;\">\n"
           "  <div class=\"qj-card-header\">\n"
           "    <h2 class=\"qj-card-title\">%id=title.encodeHTML%</h2>\n"
           "    <p class=\"qj-card-subtitle\">%id=subtitle%</p>\n"
           "  </div>\n"
           "  %[if edit]%<div class=\"qj-card-edit-hint\">Double-click the text to edit it. The card keeps its\n"
           "  layout while you type, and the preview follows every change.</div>%[endif]%\n"
           "  <div class=\"qj-card-body\">\n"
           "    <p>%id=body%</p>\n"
           "    <p class=\"qj-card-note\">%id=note%</p>\n"
           "    %[if %( %id=count% > 3 )%]%<ul class=\"qj-card-list\">\n"
           "      <li>More than three items: the list shows them in two columns.</li>\n"
           "      %[if %(\"%id=layout%\" == \"wide\")%]%<li class=\"wide\">Wide layout</li>%[endif]%\n"
           "    </ul>%[else]%<p class=\"qj-card-few\">A few items.</p>%[endif]%\n"
           "  </div>\n"
           "  <div class=\"qj-card-footer\">\n"
           "    <a class=\"qj-card-link\" href=\"%id=href%\">%id=linkText%</a>\n"
           "    <span class=\"qj-card-price\">%id=price * 2%</span>\n"
           "    %[if !publish]%<span class=\"qj-card-draft\">Draft</span>%[endif]%\n"
           "  </div>\n"
           "  <style>\n"
           "    .qj-card .qj-card-title { font-size: 1.4em; margin: 0 0 0.4em 0; line-height: 1.2; }\n"
           "    .qj-card .qj-card-body p { margin: 0.5em 0; line-height: 1.5; color: #333333; }\n"
           "    .qj-card .qj-card-footer { display: flex; justify-content: space-between; }\n"
           "    .qj-card .qj-card-list { columns: 2; padding-left: 1.2em; }\n"
           "    .qj-card .qj-card-edit-hint { font-size: 0.8em; color: #888888; }\n"
           "  </style>\n"
           "  <!-- Filler that a real block carries: comments, attributes and whitespace. The card is a\n"
           "       self-contained unit with header, body and footer; its styles are scoped by its class,\n"
           "       and its id carries the node's uid so that scripts can find the card on the page. -->\n"
           "  <div class=\"qj-card-spacer\" aria-hidden=\"true\"></div>\n"
           "  <div class=\"qj-card-spacer\" aria-hidden=\"true\"></div>\n"
           "  <div class=\"qj-card-spacer\" aria-hidden=\"true\"></div>\n"
           "</div>\n"_s;
}

BenchContext typicalContext()
{
    BenchContext context;
    // The note's value holds a token of its own, which a further smart-info round resolves to
    // "Someone". count is 5, which is more than 3, and layout is "wide", so both list branches are
    // taken.
    context.values = {{u"style"_s, u"plain"_s},        {u"uid"_s, u"n42"_s},
                      {u"color"_s, u"#336699"_s},      {u"title"_s, u"Our card"_s},
                      {u"subtitle"_s, u"A subtitle"_s}, {u"body"_s, u"Body text of the card."_s},
                      {u"note"_s, u"By %id=author%"_s}, {u"author"_s, u"Someone"_s},
                      {u"count"_s, u"5"_s},            {u"layout"_s, u"wide"_s},
                      {u"href"_s, u"https://example.org/"_s}, {u"linkText"_s, u"More"_s},
                      {u"price"_s, u"20"_s}};
    return context;
}

void TypicalBlockTemplate(benchmark::State &state)
{
    static const QString input = typicalBlock();
    state.counters["KB"] = double(input.size()) / 1000;
    BenchContext context = typicalContext();
    for (auto _ : state) {
        QString text = input;
        render(text, context, true);
        benchmark::DoNotOptimize(text);
    }
}

// The two halves of the typical render, to see where its time goes.
void TypicalBlockTokensOnly(benchmark::State &state)
{
    static const QString input = typicalBlock();
    BenchContext context = typicalContext();
    for (auto _ : state) {
        QString text = input;
        QJTemplateEngine::replaceSmartInfoUntilDone(text, context, true, QString());
        benchmark::DoNotOptimize(text);
    }
}

void TypicalBlockConditionalsOnly(benchmark::State &state)
{
    BenchContext context = typicalContext();
    // The lambda captures context by reference, but the static is initialised only on the first
    // call. Tokens are replaced once here, outside the loop, so only the conditional pass is
    // timed.
    static const QString input = [&context] {
        QString text = typicalBlock();
        QJTemplateEngine::replaceSmartInfoUntilDone(text, context, true, QString());
        return text;
    }();
    for (auto _ : state) {
        QString text = input;
        QJTemplateEngine::replaceConditionalsIn(text, true, context);
        benchmark::DoNotOptimize(text);
    }
}

// Prints each measured time beside its budget after the usual table.
class BudgetReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            const auto budget = budgets().find(run.run_name.function_name);
            // Runs with no budget entry, or with zero iterations, add no line.
            if (budget == budgets().end() || run.iterations == 0)
                continue;
            // CPU time of the one thread: the cost on one core, which a loaded
            // machine's waiting for a core does not change.
            const double milliseconds = run.GetAdjustedCPUTime() * 1000.0
                                        / benchmark::GetTimeUnitMultiplier(run.time_unit);
            m_lines.push_back({run.benchmark_name() + " (CPU)", milliseconds, budget->second});
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        // A blank line separates the budget lines from the table above.
        std::printf("\n");
        for (const Line &line : m_lines)
            QJReportBudget(line.name.c_str(), line.milliseconds, line.budget);
    }

private:
    struct Line
    {
        std::string name;
        double milliseconds;
        double budget;
    };
    std::vector<Line> m_lines;
};

} // namespace

BENCHMARK(UnclosedTokenDigits)->Unit(benchmark::kMillisecond);
BENCHMARK(UnclosedTokenDigitsThenPercent)->Unit(benchmark::kMillisecond);
BENCHMARK(OperatorRun)->Unit(benchmark::kMillisecond);
BENCHMARK(OperatorRunClosed)->Unit(benchmark::kMillisecond);
BENCHMARK(OpeningTagsWithoutEndif)->Unit(benchmark::kMillisecond);
BENCHMARK(ElsesWithoutEndif)->Unit(benchmark::kMillisecond);
BENCHMARK(ConditionalsThenMalformedTag)->Unit(benchmark::kMillisecond);
BENCHMARK(ThousandConditionals60KB)->Unit(benchmark::kMillisecond);
// The typical-block runs report in microseconds, as their times fall far below a millisecond.
BENCHMARK(TypicalBlockTemplate)->Unit(benchmark::kMicrosecond);
BENCHMARK(TypicalBlockTokensOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(TypicalBlockConditionalsOnly)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    BudgetReporter reporter;
    // Passing the reporter replaces the default console output, so the budget lines follow the
    // table.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
