/*
 * Measures how fast QJPropertyList reads property lists. The inputs are a 2,000-entry definition
 * in XML and in binary, and a 10,000-card page template in XML. Each XML input is read both
 * directly and through libplist's tree. Inputs are generated once into function statics and shared
 * by the benchmarks. readBytes loops a reader and reports bytes per second. After the benchmark
 * run, main times eleven direct reads of each definition format and reports the median against the
 * 300 ms library-scan figure.
 */
#include "QJBenchPage.h"
#include "QJBudget.h"

#include "foundation/QJPropertyList.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QVariant>

#include <chrono>
#include <vector>

namespace {

// A large definition list: 2,000 property definitions of ten keys each, the
// shape (not the content) of a block bundle's property list.
QVariant largeDefinition()
{
    QVariantList properties;
    properties.reserve(2000);
    // Entries vary with the index: i % 3 picks the type (i = 4 gives "slider"), i % 17 the
    // default, and i / 50 the group, so fifty entries share a group (i = 120 gives "Group 2").
    // Strings, integers, doubles, booleans and a nested list each appear in every entry.
    for (int i = 0; i < 2000; ++i) {
        properties.append(QVariantMap{
            {"id", QStringLiteral("property%1").arg(i)},
            {"title", QStringLiteral("Property number %1").arg(i)},
            {"type", i % 3 == 0 ? "checkbox" : (i % 3 == 1 ? "slider" : "popup")},
            {"default", qint64(i % 17)},
            {"minValue", qint64(-100)},
            {"maxValue", 100.5},
            {"enabled", i % 2 == 0},
            {"group", QStringLiteral("Group %1").arg(i / 50)},
            {"help", QStringLiteral("Explains what property %1 changes on the published page.").arg(i)},
            {"options", QVariantList{"First", "Second", "Third"}},
        });
    }
    return QVariantMap{{"properties", properties}};
}

const QByteArray &definitionBytes(QJPropertyList::Format format)
{
    // Both encodings are written from equal content on first use only. Any format other than Xml
    // gets the binary bytes.
    static const QByteArray xml = QJPropertyList::write(largeDefinition(), QJPropertyList::Format::Xml);
    static const QByteArray binary = QJPropertyList::write(largeDefinition(), QJPropertyList::Format::Binary);
    return format == QJPropertyList::Format::Xml ? xml : binary;
}

// The saved template `cairns publish` reads for a page of 10,000 card blocks,
// as bench/compare-hugo.sh writes it.
const QByteArray &tenThousandCardPage()
{
    static const QByteArray page = [] {
        QByteArray items;
        for (int card = 1; card <= 10000; ++card) {
            // The tint is card * 977 % 0xFFFFFF in hex, padded to six digits: card 1 gives 977,
            // "3d1", then "0003d1". marginWidth is card % 30 + 1, so it stays in 1..30 (card 30
            // gives 1).
            items += QByteArray("<dict><key>type</key><string>") + QJBenchPage::cardUid()
                + "</string><key>title</key><string>Card " + QByteArray::number(card)
                + "</string><key>tint</key><string>#"
                + QByteArray::number(card * 977 % 0xFFFFFF, 16).rightJustified(6, '0')
                + "</string><key>default###marginWidth</key><integer>" + QByteArray::number(card % 30 + 1)
                + "</integer><key>default###backgroundMode</key><integer>1</integer>"
                  "<key>default###backgroundColor</key><string>#F0F0E8</string></dict>";
        }
        // The cards sit in an array under the "cairns" key of a top-level dict.
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>cairns</key><array>"
            + items + "</array></dict></plist>\n";
    }();
    return page;
}

using Reader = QVariant (*)(QByteArrayView, QString *);

// XML is read straight from the bytes; the same reading through libplist's tree
// is shown beside it.
void readBytes(benchmark::State &state, const QByteArray &bytes, Reader reader)
{
    // DoNotOptimize keeps the result, so the read cannot be elided; the null error pointer means
    // errors go uncollected.
    for (auto _ : state)
        benchmark::DoNotOptimize(reader(bytes, nullptr));
    // Bytes per iteration times iterations lets the table show throughput rather than time alone.
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

void BM_ReadDefinitionXml(benchmark::State &state)
{
    readBytes(state, definitionBytes(QJPropertyList::Format::Xml), QJPropertyList::read);
}
BENCHMARK(BM_ReadDefinitionXml)->Unit(benchmark::kMillisecond);

void BM_ReadDefinitionXmlThroughLibplist(benchmark::State &state)
{
    readBytes(state, definitionBytes(QJPropertyList::Format::Xml), QJPropertyList::readThroughLibplist);
}
BENCHMARK(BM_ReadDefinitionXmlThroughLibplist)->Unit(benchmark::kMillisecond);

void BM_ReadDefinitionBinary(benchmark::State &state)
{
    readBytes(state, definitionBytes(QJPropertyList::Format::Binary), QJPropertyList::read);
}
BENCHMARK(BM_ReadDefinitionBinary)->Unit(benchmark::kMillisecond);

void BM_ReadPage10000Cards(benchmark::State &state)
{
    readBytes(state, tenThousandCardPage(), QJPropertyList::read);
}
BENCHMARK(BM_ReadPage10000Cards)->Unit(benchmark::kMillisecond);

void BM_ReadPage10000CardsThroughLibplist(benchmark::State &state)
{
    readBytes(state, tenThousandCardPage(), QJPropertyList::readThroughLibplist);
}
BENCHMARK(BM_ReadPage10000CardsThroughLibplist)->Unit(benchmark::kMillisecond);

double medianReadMilliseconds(QJPropertyList::Format format)
{
    std::vector<double> samples;
    // Eleven samples, an odd count, so one sample sits in the middle.
    for (int i = 0; i < 11; ++i) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(QJPropertyList::read(definitionBytes(format)));
        samples.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return QJMedian(samples);
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // Unknown flags stop the program with exit code 1 before any benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The reader has no budget of its own. Scanning a library of 1,000 block
    // bundles must take under 300 ms, and reading definitions is part of that
    // scan, so one large definition is shown against that figure for reference.
    QJReportBudget("read a 2,000-property definition (XML)", medianReadMilliseconds(QJPropertyList::Format::Xml), 300);
    QJReportBudget("read a 2,000-property definition (binary)", medianReadMilliseconds(QJPropertyList::Format::Binary),
                   300);
    return 0;
}
