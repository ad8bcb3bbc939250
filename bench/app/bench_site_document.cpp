#include "QJBenchPage.h"
#include "QJBudget.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

// Opens and saves site documents of one and of ten pages of 1,000 card blocks
// as whole processes (`cairns site open DOC` and `cairns site save DOC`, which
// opens and then saves), alternating, on the one core this program starts on.
// Prints the medians, the peak memory of each and the budgets: ten pages open
// in under 0.8 s and save in under 1.5 s, each at most 1.2 times ten times one
// page. `--runs N` sets the runs of each (default 11); the `cairns` beside this
// program is timed.
namespace {

constexpr int cardsPerPage = 1000;
constexpr double tenPagesOpenBudget = 800;
constexpr double tenPagesSaveBudget = 1500;
constexpr double pageCountSlack = 1.2;

struct Run
{
    double milliseconds = 0;
    double peakMiB = 0;
};

QString g_cairns;

// Runs `cairns` with the arguments, its output dropped; aborts when it fails,
// since a failing run measures nothing.
Run runCairns(const QStringList &arguments)
{
    std::vector<QByteArray> texts{QFile::encodeName(g_cairns)};
    for (const QString &argument : arguments)
        texts.push_back(QFile::encodeName(argument));
    std::vector<char *> argv;
    for (QByteArray &text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    struct rusage usage{};
    if (spawned != 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_site_document: cairns %s failed\n", qPrintable(arguments.join(QLatin1Char(' '))));
        std::exit(1);
    }
    const double milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return {milliseconds, double(usage.ru_maxrss) / 1024};
}

// A site folder of `pages` pages, each the same 1,000 cards, made into a site
// document; answers the document's path.
QString makeDocument(const QString &folder, int pages)
{
    const QString site = folder + QStringLiteral("/site-%1").arg(pages);
    QByteArray entries;
    for (int page = 1; page <= pages; ++page)
        entries += "<dict><key>id</key><string>" + QByteArray::number(page) + "</string><key>title</key><string>Page "
            + QByteArray::number(page) + "</string><key>location</key><string>"
            + (page == 1 ? QByteArray() : "page-" + QByteArray::number(page))
            + "</string><key>template</key><string>page.plist</string></dict>";
    const QByteArray index = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                             "<key>title</key><string>Bench</string><key>libraries</key><array><string>../library"
                             "</string></array><key>pages</key><array>"
        + entries + "</array></dict></plist>\n";
    const QByteArray page = QJBenchPage::cardsPlist(cardsPerPage);
    QFile indexFile(site + QStringLiteral("/site.plist"));
    QFile pageFile(site + QStringLiteral("/page.plist"));
    if (!QDir().mkpath(site) || !indexFile.open(QIODevice::WriteOnly) || indexFile.write(index) != index.size()
        || !pageFile.open(QIODevice::WriteOnly) || pageFile.write(page) != page.size()) {
        std::fprintf(stderr, "bench_site_document: cannot write %s\n", qPrintable(site));
        std::exit(1);
    }
    indexFile.close();
    pageFile.close();
    const QString document = folder + QStringLiteral("/Bench-%1.cairnssite").arg(pages);
    runCairns({QStringLiteral("site"), QStringLiteral("new"), document, QStringLiteral("--from"), site});
    return document;
}

struct Figures
{
    double openMs = 0;
    double openMiB = 0;
    double saveMs = 0;
    double saveMiB = 0;
};

// The runs of one document: each an open, then a save.
class Samples
{
public:
    explicit Samples(const QString &document) : m_document(document) {}

    void run()
    {
        const Run opened = runCairns({QStringLiteral("site"), QStringLiteral("open"), m_document});
        const Run saved = runCairns({QStringLiteral("site"), QStringLiteral("save"), m_document});
        m_open.push_back(opened);
        m_save.push_back(saved);
    }

    Figures medians() const
    {
        return {median(m_open, &Run::milliseconds), median(m_open, &Run::peakMiB), median(m_save, &Run::milliseconds),
                median(m_save, &Run::peakMiB)};
    }

private:
    static double median(const std::vector<Run> &runs, double Run::*field)
    {
        std::vector<double> values;
        for (const Run &run : runs)
            values.push_back(run.*field);
        return QJMedian(values);
    }

    QString m_document;
    std::vector<Run> m_open;
    std::vector<Run> m_save;
};

void print(const char *what, const Figures &figures)
{
    std::printf("%-28s open %9.1f ms %7.1f MiB   save %9.1f ms %7.1f MiB\n", what, figures.openMs, figures.openMiB,
                figures.saveMs, figures.saveMiB);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QJPinToOneCore();
    int runs = 11;
    const QStringList arguments = app.arguments();
    const qsizetype runsAt = arguments.indexOf(QStringLiteral("--runs"));
    if (runsAt > 0 && runsAt + 1 < arguments.size())
        runs = qMax(1, arguments.at(runsAt + 1).toInt());
    g_cairns = QCoreApplication::applicationDirPath() + QStringLiteral("/cairns");

    QTemporaryDir folder;
    if (!folder.isValid() || !QJBenchPage::writeLibrary(folder.filePath(QStringLiteral("library")))) {
        std::fprintf(stderr, "bench_site_document: cannot write the block library\n");
        return 1;
    }
    // A private home: this machine's user defaults and caches play no part.
    for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"})
        qputenv(name, QFile::encodeName(folder.filePath(QStringLiteral("home/") + QLatin1String(name))));
    const QString one = makeDocument(folder.path(), 1);
    const QString ten = makeDocument(folder.path(), 10);

    // One run of each first fills the page cache and is not counted; then the
    // two documents alternate, so a slow moment of the machine falls on both.
    Samples(one).run();
    Samples(ten).run();
    Samples onePage(one);
    Samples tenPages(ten);
    for (int i = 0; i < runs; ++i) {
        onePage.run();
        tenPages.run();
    }
    const Figures oneMedian = onePage.medians();
    const Figures tenMedian = tenPages.medians();

    std::printf("site documents of 1,000-card pages, whole processes, medians of %d alternating runs\n", runs);
    print("one page", oneMedian);
    print("ten pages", tenMedian);
    QJReportBudget("ten pages: open", tenMedian.openMs, tenPagesOpenBudget);
    QJReportBudget("ten pages: open, against 1.2 x ten times one page", tenMedian.openMs,
                   pageCountSlack * 10 * oneMedian.openMs);
    QJReportBudget("ten pages: save", tenMedian.saveMs, tenPagesSaveBudget);
    QJReportBudget("ten pages: save, against 1.2 x ten times one page", tenMedian.saveMs,
                   pageCountSlack * 10 * oneMedian.saveMs);
    return 0;
}
