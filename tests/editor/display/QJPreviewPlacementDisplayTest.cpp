#include "QJDisplayPage.h"

#include "nodes/QJProperty.h"
#include "page/QJSandwich.h"
#include "page/QJSandwichImageStore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

// A block stands in the preview where it stands on the published page: the
// boxes of the sample pages' blocks as the layout mirror reports them, beside
// the boxes headless Chromium gives the page `cairns publish` wrote, at the
// same width.
namespace {

// Text is laid out by two builds of the engine (the editor's and Debian's
// browser): a pixel either way.
constexpr double kTolerance = 1.5;

struct Box
{
    QString className;
    QRectF box;
};

QString sourceFolder()
{
    return qEnvironmentVariable("CAIRNS_SOURCE_DIR");
}

// Runs a program to its end; false (with what it said) when it fails.
bool run(const QString &program, const QStringList &arguments, QByteArray *out, QString *problem)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        *problem = program + QStringLiteral(" did not finish");
        return false;
    }
    *out = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *problem = program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAllStandardError());
        return false;
    }
    return true;
}

// A script function that lists the boxes of the pictures shown under an
// element, one line each ("left top width height picture"), in document order.
QString pictureBoxesScript()
{
    return QStringLiteral("function pictureBoxes(top) {"
                          " var lines = [];"
                          " top.querySelectorAll('img').forEach(function (e) {"
                          "  var r = e.getBoundingClientRect();"
                          "  if (r.width > 0 && r.height > 0)"
                          "   lines.push([r.left + scrollX, r.top + scrollY, r.width, r.height, 'picture'].join(' '));"
                          " });"
                          " return lines; }");
}

QList<Box> boxesOf(const QString &lines)
{
    QList<Box> boxes;
    for (const QString &line : lines.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QLatin1Char(' '));
        boxes.append({fields.mid(4).join(QLatin1Char(' ')).remove(QStringLiteral("cairns_in")).trimmed(),
                      QRectF(fields.at(0).toDouble(), fields.at(1).toDouble(), fields.at(2).toDouble(),
                             fields.at(3).toDouble())});
    }
    return boxes;
}

// The blocks' outer elements of a published page, in document order, as
// Chromium lays the page out in a window of the given width: a script put
// into a copy of the page beside it writes their boxes into the document.
QList<Box> publishedBoxes(const QString &page, int width, QString *problem)
{
    QFile file(page);
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = QStringLiteral("no published page ") + page;
        return {};
    }
    QString html = QString::fromUtf8(file.readAll());
    const QString measure = QStringLiteral("<script>") + pictureBoxesScript() + QStringLiteral(
        "window.addEventListener('load', function () {"
        " var lines = [];"
        " document.querySelectorAll('.cairns_out').forEach(function (e) {"
        "  var r = e.getBoundingClientRect();"
        "  lines.push([r.left + scrollX, r.top + scrollY, r.width, r.height, e.firstElementChild.className].join(' '));"
        " });"
        " lines.push(pictureBoxes(document.body).join('\\n'));"
        " var pre = document.createElement('pre'); pre.id = 'cairnsBoxes'; pre.textContent = lines.join('\\n');"
        " document.body.appendChild(pre);"
        "});</script>");
    html.replace(QLatin1String("</body>"), measure + QLatin1String("</body>"));
    const QString copy = QFileInfo(page).absolutePath() + QStringLiteral("/placement-boxes.html");
    QFile out(copy);
    if (!out.open(QIODevice::WriteOnly) || out.write(html.toUtf8()) < 0) {
        *problem = QStringLiteral("could not write ") + copy;
        return {};
    }
    out.close();
    QTemporaryDir profile;
    QByteArray dom;
    if (!run(QStandardPaths::findExecutable(QStringLiteral("chromium")),
             {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
              QStringLiteral("--no-first-run"), QStringLiteral("--disable-background-networking"),
              QStringLiteral("--hide-scrollbars"), QStringLiteral("--force-device-scale-factor=1"),
              QStringLiteral("--user-data-dir=") + profile.path(),
              QStringLiteral("--window-size=%1,700").arg(width), QStringLiteral("--dump-dom"),
              QUrl::fromLocalFile(copy).toString()},
             &dom, problem))
        return {};
    const auto match = QRegularExpression(QStringLiteral("<pre id=\"cairnsBoxes\">([^<]*)</pre>")).match(QString::fromUtf8(dom));
    if (!match.hasMatch()) {
        *problem = QStringLiteral("the page's boxes were not written");
        return {};
    }
    return boxesOf(match.captured(1));
}

// The blocks' outer elements in the preview, in document order, from the
// layout mirror; the page root's own is left out (published, it is no block).
void collectPreviewBoxes(const QJLayoutMirror &mirror, const QString &id, const QString &rootId, QList<Box> &boxes)
{
    for (const QJMirrorElement &element : mirror.children(id)) {
        if (element.tag == QLatin1String("slice") && element.id != rootId) {
            // The inner element's class, less the preview's own "in".
            QString className;
            for (const QJMirrorElement &frame : mirror.children(element.id)) {
                for (const QJMirrorElement &inner : mirror.children(frame.id)) {
                    if (inner.className.startsWith(QLatin1String("in ")))
                        className = inner.className.mid(3).trimmed();
                }
            }
            boxes.append({className, element.box});
        }
        collectPreviewBoxes(mirror, element.id, rootId, boxes);
    }
}

QList<Box> previewBoxes(QJDisplayPage &shown)
{
    QList<Box> boxes;
    collectPreviewBoxes(shown.webView->layoutMirror(), QString(), shown.root->outerElementId(), boxes);
    return boxes;
}

bool near(const QRectF &a, const QRectF &b, double tolerance = kTolerance)
{
    return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance
        && std::abs(a.width() - b.width()) <= tolerance && std::abs(a.height() - b.height()) <= tolerance;
}

// Whether the mirror holds the blocks' boxes as the page lays them out now
// (containers, laid out as their blocks only, have no box of their own to
// compare).
bool mirrorFollowsPage(QJDisplayPage &shown)
{
    const QList<Box> page = boxesOf(
        shown
            .evaluate(QStringLiteral("Array.from(document.querySelectorAll('.cairnsPage [tag=slice]')).slice(1)"
                                     ".map(function (e) { var r = e.getBoundingClientRect();"
                                     " return [r.left + scrollX, r.top + scrollY, r.width, r.height,"
                                     " getComputedStyle(e).display].join(' '); }).join('\\n')"))
            .toString());
    const QList<Box> preview = previewBoxes(shown);
    if (page.size() != preview.size())
        return false;
    for (qsizetype i = 0; i < page.size(); ++i) {
        if (page.at(i).className != QLatin1String("contents") && !near(page.at(i).box, preview.at(i).box, 0.5))
            return false;
    }
    return true;
}

std::string describe(const QRectF &box)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height()).toStdString();
}

class QJPreviewPlacementDisplayTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        published = new QTemporaryDir;
        QByteArray out;
        QString problem;
        if (!run(QStringLiteral(CAIRNS_BINARY_DIR "/bin/cairns"),
                 {QStringLiteral("publish"), QStringLiteral("--site"), sourceFolder() + QStringLiteral("/examples/site"),
                  QStringLiteral("--out"), published->path()},
                 &out, &problem))
            publishProblem = new QString(problem);
    }

    static void TearDownTestSuite()
    {
        delete published;
        delete publishProblem;
        published = nullptr;
        publishProblem = nullptr;
    }

    // Every block's box in the preview against the published page's.
    static void expectSamePlaces(QJDisplayPage &shown, const QString &publishedPage)
    {
        ASSERT_EQ(publishProblem, nullptr) << publishProblem->toStdString();
        // The drop areas of empty containers and the arrow an empty picture
        // shows are the editor's own and take room (the published page has
        // nothing there): they are folded away for the comparison.
        // Pictures, and the style sheets a block's page markup links in the
        // body (the engine's load does not wait for those), arrive after the
        // document has loaded and move blocks then: the mirror follows them
        // on its own.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return shown
                    .evaluate(QStringLiteral("Array.from(document.images).every(function (i) { return i.complete; })"
                                             " && Array.from(document.querySelectorAll('link[rel=stylesheet]'))"
                                             ".every(function (l) { return l.sheet; })"))
                    .toBool();
            },
            10000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return mirrorFollowsPage(shown); }, 10000));
        const quint64 generation = shown.webView->layoutMirror().generation();
        shown.evaluate(QStringLiteral("document.head.insertAdjacentHTML('beforeend', "
                                      "'<style>.slice.empty.in, img[src$=\"/down_arrow.png\"] { display: none }</style>');"
                                      " cairnsPreview.report()"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown.webView->layoutMirror().generation() > generation; }, 10000));
        QList<Box> preview = previewBoxes(shown);
        preview += boxesOf(shown.evaluate(pictureBoxesScript()
                                          + QStringLiteral("pictureBoxes(document.querySelector('.cairnsPage')).join('\\n')"))
                               .toString());
        const int width = shown.evaluate(QStringLiteral("document.documentElement.clientWidth")).toInt();
        QString problem;
        const QList<Box> page = publishedBoxes(published->filePath(publishedPage), width, &problem);
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
        ASSERT_EQ(preview.size(), page.size());
        ASSERT_FALSE(page.isEmpty());
        for (qsizetype i = 0; i < page.size(); ++i) {
            EXPECT_EQ(preview.at(i).className.toStdString(), page.at(i).className.toStdString()) << "block " << i;
            EXPECT_TRUE(near(preview.at(i).box, page.at(i).box))
                << "block " << i << " (" << page.at(i).className.toStdString() << "): preview "
                << describe(preview.at(i).box) << ", published " << describe(page.at(i).box);
        }
    }

    static QTemporaryDir *published;
    static QString *publishProblem;
};

QTemporaryDir *QJPreviewPlacementDisplayTest::published = nullptr;
QString *QJPreviewPlacementDisplayTest::publishProblem = nullptr;

// Every page of the sample site.
TEST_F(QJPreviewPlacementDisplayTest, BlocksStandWhereThePublishedPageHasThem)
{
    const struct
    {
        const char *page;
        const char *published;
    } pages[] = {{"home", "index.html"},
                 {"about", "about/team/index.html"},
                 {"code", "code/index.html"},
                 {"pictures", "pictures/index.html"}};
    for (const auto &page : pages) {
        SCOPED_TRACE(page.page);
        const auto sandwich = QJSandwich::make();
        QJDisplayPage shown(QJDisplayPage::samplePage(QLatin1String(page.page),
                                                      std::make_shared<QJSandwichImageStore>(sandwich)));
        expectSamePlaces(shown, QLatin1String(page.published));
        sandwich->cleanup();
    }
}

// The alignment popup moves the block at once, and it stays where it went
// when the block's markup is written again.
TEST_F(QJPreviewPlacementDisplayTest, AlignmentMovesTheBlock)
{
    QJDisplayPage shown(QJDisplayPage::samplePage(QStringLiteral("home")));
    const auto panel = shown.root->_children().at(1);
    const QString id = panel->outerElementId();
    const QVariantMap alignment{{QStringLiteral("id"), QStringLiteral("default###position")},
                                {QStringLiteral("title"), QStringLiteral("Alignment")},
                                {QStringLiteral("type"), QStringLiteral("popup")}};
    const auto property = QJProperty::propertyWithDictionary(alignment, panel);
    const auto box = [&] { return shown.webView->layoutMirror().element(id)->box; };
    const QRectF page = shown.webView->layoutMirror().element(shown.root->innerElementId())->box;
    const struct
    {
        int position;
        double left; // of the page's free width
    } cases[] = {{2, 1}, {0, 0}, {1, 0.5}};
    for (const auto &c : cases) {
        property->setValue(c.position);
        const double left = page.left() + (page.width() - box().width()) * c.left;
        EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(box().left() - left) <= 1; }, 10000))
            << "alignment " << c.position << ": " << describe(box()) << " in " << describe(page);
        // The block's markup written again (what the model does after its
        // delay) keeps it there: read from the page after that write.
        panel->refresh();
        const double written = shown.evaluate(
            QStringLiteral("document.getElementById('%1').getBoundingClientRect().left + scrollX").arg(id)).toDouble();
        EXPECT_NEAR(written, left, 1) << "alignment " << c.position;
    }
}

} // namespace
