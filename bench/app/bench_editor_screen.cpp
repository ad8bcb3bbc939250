// What a person waits for in `cairns edit`, measured through the X server: the
// program is started as a user starts it, input goes in through XTEST and the
// time runs until the screen's pixels change (read back with GetImage). Run it
// under an X server without a GPU, e.g. `xvfb-run -a -s "-screen 0 1600x1000x24"`,
// and as root with QTWEBENGINE_DISABLE_SANDBOX=1.
//
// Figures: from `cairns edit DOC` to the page's first pixels on the screen, for
// the sample site and for a document of one page of 1,000 sample blocks; on
// that page, a click to its selection frame, a wheel step, a character typed
// into the in-place text editor and a colour picked in the side panel's colour
// panel for the selected block, each the median and the slowest of 30.

#include "QJBudget.h"
#include "QJScreen.h"
#include "QJTopLevelWindows.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace {

constexpr double kSampleStartBudgetMs = 1500;
constexpr double kBlocksStartBudgetMs = 3000;
constexpr double kAnswerBudgetMs = 100;
constexpr int kSamples = 30;
constexpr int kStarts = 3;
// The first panel of both pages is this yellow, the second this blue.
constexpr QRgb kYellow = 0xFFD24D;
constexpr QRgb kBlue = 0x3366CC;
// The Legacy Box put at the top of the 1,000-block page, to type into.
constexpr QRgb kBoxGreen = 0x88CC88;
// Two of the colour panel's basic colours, picked in turn for the blue panel.
constexpr QRgb kPickRed = 0xFF0000;
constexpr QRgb kPickBlue = 0x0000FF;
const QString kColourPanelTitle = QStringLiteral("Select Color");

QString cairnsProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/cairns");
}

bool runCairns(const QStringList &arguments)
{
    QProcess process;
    process.start(cairnsProgram(), arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        std::fprintf(stderr, "bench_editor_screen: cairns %s failed: %s\n", qPrintable(arguments.join(u' ')),
                     process.readAllStandardError().constData());
        return false;
    }
    return true;
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A site of one page: the sample Home page's blocks again and again, 1,001
// blocks, after a Legacy Box whose text element is typed into.
bool writeBlocksSite(const QString &folder)
{
    QFile home(QStringLiteral(QJ_SOURCE_DIR "/examples/site/home.plist"));
    if (!home.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = home.readAll();
    const qsizetype open = text.indexOf("<array>", text.indexOf("<key>cairns</key>"));
    const qsizetype close = text.lastIndexOf("</array>");
    if (open < 0 || close < open)
        return false;
    const QByteArray items = text.mid(open + 7, close - open - 7);
    // Home holds seven blocks.
    QByteArray page = text.left(open + 7)
        + "<dict><key>type</key><string>org.example.cairns.legacy-box</string><key>mutable</key><true/>"
          "<key>boxColour</key><string>#88CC88</string></dict>";
    for (int copy = 0; copy < 143; ++copy)
        page += items;
    page += text.mid(close);
    const QByteArray site = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                            "<key>title</key><string>Blocks</string><key>libraries</key><array><string>"
        + QByteArray(QJ_SOURCE_DIR "/examples/blocks")
        + "</string></array><key>pages</key><array><dict><key>id</key><string>1</string><key>title</key>"
          "<string>Blocks</string><key>location</key><string></string><key>template</key>"
          "<string>blocks.plist</string></dict></array></dict></plist>\n";
    return write(folder + QStringLiteral("/site.plist"), site) && write(folder + QStringLiteral("/blocks.plist"), page);
}

bool near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 6 && std::abs(qGreen(a) - qGreen(b)) <= 6 && std::abs(qBlue(a) - qBlue(b)) <= 6;
}

// The bounding box of the runs of at least `shortest` pixels that `matches`
// takes (runs leave out the edges of text); null when there are none. A
// template, so that the test of each pixel inlines: the start figure polls
// whole windows with it.
template <typename Matches>
QRect region(const QImage &image, Matches matches, int shortest = 8)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width();) {
            int end = x;
            while (end < image.width() && matches(line[end]))
                ++end;
            if (end - x >= shortest)
                box |= QRect(x, y, end - x, 1);
            x = std::max(end, x + 1);
        }
    }
    return box;
}

// The bounding box of the pixels of one colour in the image.
QRect region(const QImage &image, QRgb colour)
{
    return region(image, [colour](QRgb pixel) { return near(pixel, colour); });
}

// A colour row's well in the side panel showing the yellow panel's colour:
// the well draws it with a sheen, lighter at the top, so it is told by a
// clearly yellow hue over a wide run, which nothing else in the panel has.
QRect yellowWell(const QImage &image)
{
    return region(
        image,
        [](QRgb pixel) { return qRed(pixel) > 230 && qGreen(pixel) > 180 && qBlue(pixel) < 160 && qGreen(pixel) - qBlue(pixel) > 60; },
        60);
}

struct Figure
{
    double median = QJNotMeasured;
    double slowest = QJNotMeasured;
};

Figure figureOf(const std::vector<double> &samples)
{
    if (samples.empty())
        return {};
    return {QJMedian(samples), *std::max_element(samples.begin(), samples.end())};
}

// `cairns edit` on a document, with the window it opens.
class Editor
{
public:
    explicit Editor(const QString &document) : m_title(QFileInfo(document).completeBaseName() + QStringLiteral(" - Cairns"))
    {
        m_clock.start();
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(cairnsProgram(), {QStringLiteral("edit"), document});
    }
    ~Editor()
    {
        for (int asks = 0; asks < 10 && m_process.state() == QProcess::Running; ++asks) {
            if (const xcb_window_t window = m_windows.find(m_title); window != XCB_WINDOW_NONE)
                m_windows.requestClose(window);
            m_process.waitForFinished(1000);
        }
        // Edits were typed: the program may ask about saving them.
        if (m_process.state() == QProcess::Running) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // The milliseconds from the start until the window shows the colour of the
    // page's first block, and the window's place; nullopt when it never does.
    std::optional<double> waitForPage(QJScreen &screen)
    {
        while (m_clock.elapsed() < 120000 && m_process.state() != QProcess::NotRunning) {
            if (m_window == XCB_WINDOW_NONE)
                m_window = m_windows.find(m_title);
            if (m_window != XCB_WINDOW_NONE) {
                m_place = screen.geometry(m_window);
                // The window the title first named can be replaced by another
                // as the web view joins it (a top level made anew for another
                // kind of surface): look for it again.
                if (m_place.isEmpty())
                    m_window = XCB_WINDOW_NONE;
                const QImage shown = m_place.isEmpty() ? QImage() : screen.grab(m_place);
                if (!shown.isNull() && !region(shown, kYellow).isEmpty())
                    return double(m_clock.nsecsElapsed()) / 1e6;
            }
            QThread::msleep(5);
            m_process.waitForFinished(0);
        }
        return std::nullopt;
    }

    QRect place() const { return m_place; }
    // The place of another window of the program, by its title; empty while
    // it is not there.
    QRect placeOf(QJScreen &screen, const QString &title)
    {
        const xcb_window_t window = m_windows.find(title);
        return window == XCB_WINDOW_NONE ? QRect() : screen.geometry(window);
    }

private:
    QString m_title;
    QProcess m_process;
    QElapsedTimer m_clock;
    QJTopLevelWindows m_windows;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    QRect m_place;
};

// From `input` until the screen's area shows something else: milliseconds, or
// nullopt when it stays the same for ten seconds.
std::optional<double> timeToChange(QJScreen &screen, const QRect &area, const std::function<void()> &input)
{
    const QImage before = screen.grab(area);
    QElapsedTimer clock;
    clock.start();
    input();
    while (clock.elapsed() < 10000) {
        if (screen.grab(area) != before)
            return double(clock.nsecsElapsed()) / 1e6;
        QThread::usleep(500);
    }
    return std::nullopt;
}

// Waits until the area has stood still for a while: the last change painted.
void settle(QJScreen &screen, const QRect &area)
{
    QImage last = screen.grab(area);
    QElapsedTimer still;
    still.start();
    QElapsedTimer limit;
    limit.start();
    while (still.elapsed() < 300 && limit.elapsed() < 10000) {
        QThread::msleep(20);
        const QImage now = screen.grab(area);
        if (now != last) {
            last = now;
            still.restart();
        }
    }
}

Figure startFigure(QJScreen &screen, const QString &document)
{
    std::vector<double> samples;
    for (int run = 0; run < kStarts; ++run) {
        Editor editor(document);
        if (const auto ms = editor.waitForPage(screen))
            samples.push_back(*ms);
        else
            return {};
    }
    return figureOf(samples);
}

struct Answers
{
    Figure click;
    Figure wheel;
    Figure typing;
    Figure colour;
};

// Clicks in the middle of two targets in turn, each timed until the screen
// changes in the area `watched` gives for the target.
Figure alternatingClicks(QJScreen &screen, const QRect &first, const QRect &second,
                         const std::function<QRect(const QRect &)> &watched)
{
    std::vector<double> samples;
    for (int i = 0; i < kSamples; ++i) {
        const QRect target = i % 2 ? second : first;
        const QRect area = watched(target);
        screen.moveTo(target.center());
        settle(screen, area);
        if (const auto ms = timeToChange(screen, area, [&] { screen.button(1); }))
            samples.push_back(*ms);
        else
            break;
    }
    return figureOf(samples);
}

// The colour panel's two basic colours' wells, found once the panel shows,
// and the panel's place; false when it never does or they cannot be told.
// Only the basic colours' grid at the panel's top left is searched: the hue
// field beside it holds the same colours.
bool findColourWells(QJScreen &screen, Editor &editor, QRect *red, QRect *blue, QRect *panel)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        *panel = editor.placeOf(screen, kColourPanelTitle);
        if (!panel->isEmpty()) {
            settle(screen, *panel);
            const QRect grid(panel->topLeft(), QSize(panel->width() * 2 / 5, panel->height() * 3 / 5));
            const QImage shown = screen.grab(grid);
            *red = region(shown, kPickRed).translated(grid.topLeft());
            *blue = region(shown, kPickBlue).translated(grid.topLeft());
            if (!red->isEmpty() && !blue->isEmpty())
                return true;
        }
        QThread::msleep(20);
    }
    return false;
}

// The yellow panel selected by a click in its padding (which also ends the
// in-place editing), the side panel shown (the page's I key), the panel's
// Background colour row's well clicked, then the colour panel's red and blue
// wells in turn, each until the panel's padding in the preview shows the
// colour. The colour panel opens over the window's middle; the yellow panel
// spans the preview, so its left end stays in sight.
Figure colourFigure(QJScreen &screen, Editor &editor, const QRect &window)
{
    settle(screen, window);
    const QRect before = region(screen.grab(window), kYellow).translated(window.topLeft());
    if (before.isEmpty()) {
        std::fprintf(stderr, "bench_editor_screen: the yellow panel is not on the screen\n");
        return {};
    }
    screen.moveTo(before.topLeft() + QPoint(24, 4));
    screen.button(1);
    settle(screen, window);
    screen.type('i');
    settle(screen, window);
    // The side panel opens at the window's right edge, 289 wide with its
    // scroll bar, and the preview narrows beside it.
    const int sideLeft = window.right() - 285;
    const QRect preview(window.topLeft(), QPoint(sideLeft, window.bottom()));
    const QRect side(QPoint(sideLeft, window.top()), window.bottomRight());
    const QRect box = region(screen.grab(preview), kYellow).translated(preview.topLeft());
    const QRect well = yellowWell(screen.grab(side)).translated(side.topLeft());
    if (box.isEmpty() || well.isEmpty()) {
        std::fprintf(stderr, "bench_editor_screen: the yellow panel's colour row is not in the side panel\n");
        return {};
    }
    screen.moveTo(well.center());
    screen.button(1);
    QRect red;
    QRect blue;
    QRect panel;
    if (!findColourWells(screen, editor, &red, &blue, &panel)) {
        std::fprintf(stderr, "bench_editor_screen: the colour panel did not show its basic colours\n");
        return {};
    }
    // The panel's padding at its top left, clear of its heading.
    const QRect shown(box.topLeft() + QPoint(8, 3), QSize(16, 4));
    if (shown.intersects(panel)) {
        std::fprintf(stderr, "bench_editor_screen: the colour panel covers the yellow panel\n");
        return {};
    }
    return alternatingClicks(screen, red, blue, [&](const QRect &) { return shown; });
}

Answers answerFigures(QJScreen &screen, const QString &document)
{
    Answers answers;
    Editor editor(document);
    if (!editor.waitForPage(screen))
        return answers;
    const QRect window = editor.place();
    settle(screen, window);
    const QImage shown = screen.grab(window);
    const QRect yellow = region(shown, kYellow).translated(window.topLeft());
    const QRect blue = region(shown, kBlue).translated(window.topLeft());
    const QRect green = region(shown, kBoxGreen).translated(window.topLeft());
    if (yellow.isEmpty() || blue.isEmpty() || green.isEmpty()) {
        std::fprintf(stderr, "bench_editor_screen: the page's first blocks are not on the screen\n");
        return answers;
    }

    // Clicks on two blocks in turn, each time until its frame shows at its
    // top left corner.
    answers.click = alternatingClicks(screen, yellow, blue, [](const QRect &block) {
        return QRect(block.topLeft() - QPoint(4, 4), QSize(16, 16));
    });

    // Wheel steps down and up over the page.
    std::vector<double> steps;
    const QRect view(yellow.center() - QPoint(150, 60), QSize(300, 180));
    screen.moveTo(yellow.center());
    for (int i = 0; i < kSamples; ++i) {
        settle(screen, view);
        if (const auto ms = timeToChange(screen, view, [&] { screen.button(i % 2 ? 4 : 5); }))
            steps.push_back(*ms);
        else
            break;
    }
    answers.wheel = figureOf(steps);

    // The box's text element: a click selects the box and picks the text, a
    // second one starts the in-place editor; then a key at a time.
    settle(screen, window);
    screen.moveTo(green.center());
    screen.button(1);
    settle(screen, window);
    screen.button(1);
    settle(screen, window);
    std::vector<double> keys;
    const QRect text(green.topLeft() - QPoint(20, 20), green.size() + QSize(40, 40));
    for (int i = 0; i < kSamples; ++i) {
        settle(screen, text);
        if (const auto ms = timeToChange(screen, text, [&] { screen.type(char('a' + i % 26)); }))
            keys.push_back(*ms);
        else
            break;
    }
    answers.typing = figureOf(keys);
    answers.colour = colourFigure(screen, editor, window);
    return answers;
}

bool report(const char *what, const Figure &figure, double budget)
{
    const bool measured = QJReportBudget(what, figure.median, budget);
    if (measured)
        std::printf("  (the slowest: %.1f ms)\n", figure.slowest);
    return measured;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QJScreen screen;
    if (!screen.isReady()) {
        std::fprintf(stderr, "bench_editor_screen: no X server with XTEST (run it under xvfb-run)\n");
        return 1;
    }
    QTemporaryDir folder;
    const QString blocksSite = folder.filePath(QStringLiteral("blocks-site"));
    const QString sample = folder.filePath(QStringLiteral("sample.cairnssite"));
    const QString blocks = folder.filePath(QStringLiteral("blocks.cairnssite"));
    if (!folder.isValid() || !QDir().mkpath(blocksSite) || !writeBlocksSite(blocksSite)
        || !runCairns({QStringLiteral("site"), QStringLiteral("new"), sample, QStringLiteral("--from"),
                       QStringLiteral(QJ_SOURCE_DIR "/examples/site")})
        || !runCairns({QStringLiteral("site"), QStringLiteral("new"), blocks, QStringLiteral("--from"), blocksSite}))
        return 1;

    const Figure sampleStart = startFigure(screen, sample);
    const Figure blocksStart = startFigure(screen, blocks);
    const Answers answers = answerFigures(screen, blocks);

    std::printf("\n%d starts each; the answers on the 1,000-block page, %d each:\n", kStarts, kSamples);
    bool measured = report("cairns edit to the page on the screen: the sample site (median)", sampleStart,
                           kSampleStartBudgetMs);
    measured &= report("cairns edit to the page on the screen: 1,000 blocks (median)", blocksStart,
                       kBlocksStartBudgetMs);
    measured &= report("a click to its frame on the screen (median)", answers.click, kAnswerBudgetMs);
    measured &= report("a wheel step to the page moved on the screen (median)", answers.wheel, kAnswerBudgetMs);
    measured &= report("a typed character on the screen, in-place editor (median)", answers.typing, kAnswerBudgetMs);
    measured &= report("a colour picked in the side panel to the block's new colour on the screen (median)",
                       answers.colour, kAnswerBudgetMs);
    if (!measured)
        std::printf("some figures were not measured: see the errors above\n");
    return measured ? 0 : 1;
}
