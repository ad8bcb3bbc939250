#include "QJDisplayPage.h"

#include "editor/controllers/QJPageWalks.h"
#include "editor/views/QJEditorProfile.h"
#include "editor/views/QJPreviewWrites.h"
#include "editor/views/QJURLProtocol.h"
#include "nodes/QJNodeText.h"

#include <QThread>
#include <QWebEngineProfile>
#include <QWebEngineScriptCollection>

#include <cstdio>

#include <gtest/gtest.h>

namespace {

// The id of the element or its nearest mirrored ancestor with the tag; an
// element the script named itself ("#n") reads as its uid, as the engine
// side below does for an element without an id.
QString mirrorClimb(const QJLayoutMirror &mirror, std::optional<QJMirrorElement> element, const QString &tag)
{
    while (element && element->tag != tag)
        element = element->parentId.isEmpty() ? std::nullopt : mirror.element(element->parentId);
    if (!element)
        return QString();
    return element->id.startsWith(QLatin1Char('#')) ? QStringLiteral("uid:") + element->uid : element->id;
}

// For each document point, the engine's element under it climbed to "slice"
// and to "node".
const char *const engineClimbs = R"((function (points) {
    function climb(e, tag) {
        while (e && e.getAttribute('tag') !== tag)
            e = e.parentElement;
        return e ? (e.id || 'uid:' + e.getAttribute('uid')) : '';
    }
    return points.map(function (p) {
        var e = document.elementFromPoint(p[0] - window.scrollX, p[1] - window.scrollY);
        return [climb(e, 'slice'), climb(e, 'node')];
    });
})(%1))";

struct Disagreement
{
    QPointF point;
    QString mirrorSlice, engineSlice, mirrorNode, engineNode;
};

QList<Disagreement> compareGrid(QJDisplayPage &shown, const QList<QPointF> &points)
{
    QJsonArray list;
    for (const QPointF &point : points)
        list.append(QJsonArray{point.x(), point.y()});
    const QVariantList answers =
        shown.evaluate(QString::fromLatin1(engineClimbs).arg(QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact))))
            .toList();
    EXPECT_EQ(answers.size(), points.size());
    QList<Disagreement> disagreements;
    const QJLayoutMirror &mirror = shown.webView->layoutMirror();
    for (qsizetype i = 0; i < qMin(points.size(), answers.size()); ++i) {
        const auto hit = mirror.hitTest(points.at(i));
        const QStringList engine = answers.at(i).toStringList();
        const Disagreement d{points.at(i), mirrorClimb(mirror, hit, QStringLiteral("slice")), engine.value(0),
                             mirrorClimb(mirror, hit, QStringLiteral("node")), engine.value(1)};
        if (d.mirrorSlice != d.engineSlice || d.mirrorNode != d.engineNode)
            disagreements.append(d);
    }
    return disagreements;
}

// True when some mirrored ancestor of the element under the point does not
// hold the point itself.
bool overflowsAncestors(const QJLayoutMirror &mirror, QPointF point)
{
    auto element = mirror.hitTest(point);
    while (element && !element->parentId.isEmpty()) {
        element = mirror.element(element->parentId);
        if (element && !element->box.contains(point))
            return true;
    }
    return false;
}

QList<QPointF> grid(QSizeF size)
{
    QList<QPointF> points;
    for (qreal y = 10; y < size.height(); y += 20) {
        for (qreal x = 10; x < size.width(); x += 20)
            points.append(QPointF(x, y));
    }
    return points;
}

TEST(QJWebViewDisplayTest, TheMirrorAgreesWithTheEngineOverTheSamplePages)
{
    for (const char *name : {"home", "about"}) {
        QJDisplayPage shown(QJDisplayPage::samplePage(QLatin1String(name)));
        const QJLayoutMirror &mirror = shown.webView->layoutMirror();
        ASSERT_GT(mirror.size(), 3) << name;
        const QList<QPointF> points = grid(mirror.viewportSize());
        const auto disagreements = compareGrid(shown, points);
        // The mirror answers from boxes alone, so it may differ only where
        // content lies outside a mirrored ancestor's box (floats in a
        // container of no height, overflow).
        int overflowing = 0;
        for (const auto &d : disagreements) {
            if (overflowsAncestors(mirror, d.point)) {
                ++overflowing;
                continue;
            }
            ADD_FAILURE() << name << " at " << d.point.x() << "," << d.point.y() << ": mirror "
                          << d.mirrorSlice.toStdString() << "/" << d.mirrorNode.toStdString() << ", engine "
                          << d.engineSlice.toStdString() << "/" << d.engineNode.toStdString();
        }
        EXPECT_GT(points.size(), 1000) << name;
        std::printf("%s: %lld grid points, %d differ where content overflows its tagged ancestors\n", name,
                    static_cast<long long>(points.size()), overflowing);
    }
}

TEST(QJWebViewDisplayTest, ContentOverflowingItsBlockIsTheKnownDifference)
{
    QJDisplayPage shown(QJNode::make<QJTopNode>());
    ASSERT_TRUE(shown.showFixture(
        QStringLiteral("<html><body id='b' style='margin:0'>"
                       "<div id='s1' tag='slice' style='height:40px'><div style='height:200px'>overflow</div></div>"
                       "<div id='s2' tag='slice' style='height:40px'>two</div></body></html>"),
        QStringLiteral("s2")));
    // Under load the engine may lay the fixture out after the mirror's first
    // report of it: ask again until the one known difference shows.
    QList<Disagreement> disagreements;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            disagreements = compareGrid(shown, {QPointF(10, 20), QPointF(10, 60), QPointF(10, 120)});
            return disagreements.size() == 1;
        },
        5000))
        << disagreements.size() << " disagreements";
    EXPECT_EQ(disagreements.first().point, QPointF(10, 120));
    EXPECT_EQ(disagreements.first().engineSlice, QStringLiteral("s1"));
    EXPECT_EQ(disagreements.first().mirrorSlice, QString()) << "the overflow lies outside every mirrored box";
}

TEST(QJWebViewDisplayTest, PageScriptsAndEventAttributesDoNotRun)
{
    QJDisplayPage about(QJDisplayPage::samplePage(QStringLiteral("about")));
    // The Greeter's script would paint its greeting.
    EXPECT_EQ(about.evaluate(QStringLiteral("document.querySelector('.greeter-text').style.backgroundColor")).toString(),
              QString());
    EXPECT_EQ(about.evaluate(QStringLiteral("document.querySelector('.greeter-text').textContent")).toString(),
              QStringLiteral("Welcome to the team"));

    // The editor's world marks the image's failed load from a capture-phase
    // listener: once the mark shows, that dispatch, with the attribute handler
    // and the script parsed before it, is over.
    QWebEngineScript marker;
    marker.setName(QStringLiteral("errorMarker"));
    marker.setSourceCode(QStringLiteral("document.addEventListener('error', function () {"
                                        " document.body.setAttribute('data-error-seen', '1'); }, true);"));
    marker.setInjectionPoint(QWebEngineScript::DocumentCreation);
    marker.setWorldId(QWebEngineScript::ApplicationWorld);
    about.webView->page()->scripts().insert(marker);

    // The mirror works meanwhile: it reports the image.
    ASSERT_TRUE(about.showFixture(
        QStringLiteral("<html><body id='b'><img id='i' tag='slice' src='missing.png' "
                       "onerror=\"document.body.setAttribute('data-ran', 'attribute')\">"
                       "<script>document.body.setAttribute('data-ran', 'script')</script></body></html>"),
        QStringLiteral("i")));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return about.evaluate(QStringLiteral("document.readyState === 'complete' && document.body.hasAttribute('data-error-seen')"))
                .toBool();
        },
        10000));
    EXPECT_TRUE(about.evaluate(QStringLiteral("document.body.getAttribute('data-ran')")).isNull());
}

TEST(QJWebViewDisplayTest, TheOverlayStaysAlignedAfterScrolling)
{
    QJDisplayPage shown(QJDisplayPage::samplePage(QStringLiteral("home")), QSize(800, 300));
    QJWebView &view = *shown.webView;
    ASSERT_GT(view.contentsSize().height(), 450);
    // Scrolling is asked of the page, which may still be settling after its
    // load: ask until the report shows it.
    const bool scrolled = QTest::qWaitFor([&] {
        if (qAbs(view.layoutMirror().scrollPosition().y() - 150) < 1)
            return true;
        view.scrollTo(QPointF(0, 150));
        QTest::qWait(50);
        return false;
    });
    ASSERT_TRUE(scrolled) << view.layoutMirror().scrollPosition().y() << " " << view.scrollPosition().y() << " "
                          << view.layoutMirror().contentSize().height() << " " << view.layoutMirror().viewportSize().height();
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.controlView()->geometry().top() == -150; }));

    // A block's box from the mirror, through the overlay, lands where the
    // engine draws it in the view.
    const QString id = shown.root->_children().last()->outerElementId();
    const auto element = view.layoutMirror().element(id);
    ASSERT_TRUE(element);
    const double engineTop =
        shown.evaluate(QStringLiteral("document.getElementById(%1).getBoundingClientRect().top")
                           .arg(QString::fromUtf8(QJsonDocument(QJsonArray{id}).toJson(QJsonDocument::Compact)).mid(1).chopped(1)))
            .toDouble();
    EXPECT_NEAR(view.controlView()->mapTo(&view, element->box.topLeft()).y(), engineTop, 1.0);
}

// The page changes its layout on its own: the mirror follows with no write of
// the editor's to carry a report.
TEST(QJWebViewDisplayTest, TheMirrorFollowsLayoutChangesTheEditorDidNotWrite)
{
    QJDisplayPage shown(QJNode::make<QJTopNode>(), QSize(800, 300));
    QJWebView &view = *shown.webView;
    ASSERT_TRUE(shown.showFixture(QStringLiteral("<html><body style='margin:0'><div id='wide' tag='slice' "
                                                 "style='height:2000px'>wide</div></body></html>"),
                                  QStringLiteral("wide")));
    const QJLayoutMirror &mirror = view.layoutMirror();
    const double wideBefore = mirror.element(QStringLiteral("wide"))->box.width();
    const struct
    {
        const char *change;
        std::function<void()> make;
        std::function<bool()> followed;
    } cases[] = {
        {"a narrower view", [&] { shown.window->resize(600, 300); },
         [&] { return qAbs(mirror.element(QStringLiteral("wide"))->box.width() - (wideBefore - 200)) < 1; }},
        {"a scroll by the page", [&] { shown.evaluate(QStringLiteral("window.scrollTo(0, 120)")); },
         [&] { return qAbs(mirror.scrollPosition().y() - 120) < 1; }},
    };
    for (const auto &c : cases) {
        c.make();
        EXPECT_TRUE(QTest::qWaitFor(c.followed, 5000)) << c.change;
    }
}

// Every element with an id whose box the mirror and the engine do not give
// alike, with both boxes.
QStringList differingBoxes(QJDisplayPage &shown)
{
    const QVariantMap engine = shown.evaluate(QStringLiteral(R"((function () {
        var boxes = {};
        document.querySelectorAll('[id]').forEach(function (e) {
            var r = e.getBoundingClientRect();
            boxes[e.id] = [r.left + window.scrollX, r.top + window.scrollY, r.width, r.height];
        });
        return boxes;
    })())")).toMap();
    EXPECT_FALSE(engine.isEmpty());
    QStringList differing;
    const QJLayoutMirror &mirror = shown.webView->layoutMirror();
    for (auto it = engine.cbegin(); it != engine.cend(); ++it) {
        const QVariantList b = it.value().toList();
        const QRectF box(b.value(0).toDouble(), b.value(1).toDouble(), b.value(2).toDouble(), b.value(3).toDouble());
        const auto element = mirror.element(it.key());
        if (!element || element->box != box)
            differing << QStringLiteral("%1: mirror %2,%3 %4x%5, engine %6,%7 %8x%9")
                             .arg(it.key())
                             .arg(element ? element->box.x() : -1)
                             .arg(element ? element->box.y() : -1)
                             .arg(element ? element->box.width() : -1)
                             .arg(element ? element->box.height() : -1)
                             .arg(box.x())
                             .arg(box.y())
                             .arg(box.width())
                             .arg(box.height());
    }
    return differing;
}

// A write, and what shows that its report came.
struct WriteCase
{
    const char *change;
    QJsonObject write;
    std::function<bool()> shown;
};

// Writes each case in turn. After each report the mirror gives every box as
// the engine does, and agrees with the engine at every grid point but where
// content overflows its tagged ancestors (a hit test answered from boxes).
void writeAndCompare(QJDisplayPage &shown, const QList<WriteCase> &cases)
{
    const QJLayoutMirror &mirror = shown.webView->layoutMirror();
    for (const auto &c : cases) {
        const quint64 generation = mirror.generation();
        shown.webView->runWrites(QJsonArray{c.write});
        ASSERT_TRUE(QTest::qWaitFor([&] { return mirror.generation() > generation && c.shown(); }, 5000)) << c.change;
        for (const QString &d : differingBoxes(shown))
            ADD_FAILURE() << c.change << ": " << d.toStdString();
        for (const auto &d : compareGrid(shown, grid(mirror.viewportSize()))) {
            if (overflowsAncestors(mirror, d.point))
                continue;
            ADD_FAILURE() << c.change << " at " << d.point.x() << "," << d.point.y() << ": mirror "
                          << d.mirrorSlice.toStdString() << "/" << d.mirrorNode.toStdString() << ", engine "
                          << d.engineSlice.toStdString() << "/" << d.engineNode.toStdString();
        }
    }
}

// Each write's report leaves the mirror agreeing with the engine at every
// grid point: a size change that moves every later block, markup written again
// with the same elements, with an element fewer, and at another size.
TEST(QJWebViewDisplayTest, TheMirrorAgreesWithTheEngineAfterEachWrite)
{
    QJDisplayPage shown(QJNode::make<QJTopNode>(), QSize(400, 300));
    QJWebView &view = *shown.webView;
    QString blocks;
    for (int i = 0; i < 10; ++i)
        blocks += QStringLiteral("<div id='s%1' tag='slice' style='height:25px'><div id='n%1' tag='node' "
                                 "class='one' style='width:%2px;height:20px'>%1</div></div>")
                      .arg(i)
                      .arg(100 + i * 20);
    ASSERT_TRUE(shown.showFixture(QStringLiteral("<html><body style='margin:0'>") + blocks + "</body></html>",
                                  QStringLiteral("s9")));
    const QJLayoutMirror &mirror = view.layoutMirror();
    writeAndCompare(shown, {
        {"a taller first block", QJPreviewWrites::setStyleProperty(QStringLiteral("s0"), QStringLiteral("height"),
                                                                   QStringLiteral("37.5px")),
         [&] { return mirror.element(QStringLiteral("s9"))->box.top() == 9 * 25 + 12.5; }},
        {"the same elements, another class",
         QJPreviewWrites::replaceOuterHTML(QStringLiteral("s3"), QStringLiteral("<div id='s3' tag='slice' style='height:25px'>"
                                                                                "<div id='n3' tag='node' class='two' "
                                                                                "style='width:300px;height:20px'>3</div></div>")),
         [&] { return mirror.element(QStringLiteral("n3"))->className == QLatin1String("two"); }},
        {"an element fewer",
         QJPreviewWrites::replaceOuterHTML(QStringLiteral("s4"),
                                           QStringLiteral("<div id='s4' tag='slice' style='height:25px'>4</div>")),
         [&] { return !mirror.element(QStringLiteral("n4")); }},
        {"another size",
         QJPreviewWrites::replaceOuterHTML(QStringLiteral("s5"), QStringLiteral("<div id='s5' tag='slice'><div id='n5' "
                                                                                "tag='node' style='height:60px'>5</div></div>")),
         [&] { return mirror.element(QStringLiteral("n5"))->box.height() == 60; }},
    });
}

// A write's report measures only where the page can have changed: blocks that
// move as one piece carry what they hold. What may change inside a block that
// moved or stood still must still reach the mirror: content placed by an outer
// element, a float hanging into the next block, a change inside a block of
// fixed height, a style sheet taken away with a block's markup, and markup with
// more elements than before.
TEST(QJWebViewDisplayTest, TheMirrorKeepsEveryBoxWhenWritesMoveWholeBlocks)
{
    QJDisplayPage shown(QJNode::make<QJTopNode>(), QSize(400, 300));
    QJWebView &view = *shown.webView;
    const auto block = [](int i) {
        return QStringLiteral("<div id='o%1' tag='slice' style='position:relative'><div id='m%1'><div id='n%1' tag='node' "
                              "style='width:%2px;height:20px'>%1</div></div></div>")
            .arg(i)
            .arg(100 + i * 10);
    };
    QString blocks;
    for (int i = 0; i < 12; ++i) {
        if (i == 3)
            blocks += QStringLiteral("<div id='o3' tag='slice'><div id='a3' tag='node' style='position:absolute;left:200px;"
                                     "top:30px;width:40px;height:30px'></div><div id='n3' tag='node' style='height:20px'>3"
                                     "</div></div>");
        else if (i == 5)
            blocks += QStringLiteral("<div id='o5' tag='slice' style='position:relative;height:20px'><div id='f5' tag='node' "
                                     "style='float:left;width:50px;height:45px'></div></div>");
        else if (i == 6)
            blocks += QStringLiteral("<div id='o6' tag='slice' style='position:relative;height:40px'><span id='t6' tag='node' "
                                     "style='display:inline-block;width:40px;height:10px'></span></div>");
        else if (i == 9)
            // A style sheet for an earlier block: taking it away moves
            // nothing but that block's content.
            blocks += block(9).replace(QStringLiteral("</div></div>"),
                                       QStringLiteral("</div><style>#n2 { margin-left: 30px }</style></div>"));
        else if (i == 8)
            blocks += QStringLiteral("<div id='o8' tag='slice' style='position:relative;height:30px;overflow:hidden'><div "
                                     "id='n8' tag='node' style='height:10px'>8</div><div id='p8' tag='node' "
                                     "style='height:10px'>8</div></div>");
        else
            blocks += block(i);
    }
    // A static block: carried along like a positioned one, as nothing inside
    // it is placed by anything else.
    blocks += QStringLiteral("<div id='o12' tag='slice'><div id='m12'><div id='n12' tag='node' style='height:20px'>12"
                             "</div></div></div>");
    ASSERT_TRUE(shown.showFixture(QStringLiteral("<html><body id='b' style='margin:0'><div id='page' tag='slice' "
                                                 "style='position:relative'>")
                                      + blocks + "</div></body></html>",
                                  QStringLiteral("n11")));
    const QJLayoutMirror &mirror = view.layoutMirror();
    const auto top = [&](const char *id) { return mirror.element(QLatin1String(id))->box.top(); };
    const auto left = [&](const char *id) { return mirror.element(QLatin1String(id))->box.left(); };
    const double n11 = top("n11");
    const double t6 = left("t6");
    writeAndCompare(shown, {
        {"a taller first block", QJPreviewWrites::setStyleProperty(QStringLiteral("n0"), QStringLiteral("height"),
                                                                   QStringLiteral("35px")),
         [&] { return top("n11") == n11 + 15 && top("n12") == top("n11") + 20; }},
        {"the float no longer hangs into the next block",
         QJPreviewWrites::setStyleProperty(QStringLiteral("f5"), QStringLiteral("height"), QStringLiteral("20px")),
         [&] { return left("t6") < t6; }},
        {"the float hangs into it again",
         QJPreviewWrites::setStyleProperty(QStringLiteral("f5"), QStringLiteral("height"), QStringLiteral("45px")),
         [&] { return left("t6") == t6; }},
        {"a change inside a block of fixed height",
         QJPreviewWrites::setStyleProperty(QStringLiteral("n8"), QStringLiteral("height"), QStringLiteral("15px")),
         [&] { return top("p8") == top("n8") + 15; }},
        {"a block's markup again, taller", QJPreviewWrites::replaceOuterHTML(QStringLiteral("o1"), block(1).replace(
                                                                                 QStringLiteral("height:20px"),
                                                                                 QStringLiteral("height:28px"))),
         [&] { return top("n11") == n11 + 23; }},
        {"markup taking a style sheet away",
         QJPreviewWrites::replaceInnerHTML(QStringLiteral("m9"), QStringLiteral("<div id='n9' tag='node' style='width:190px;"
                                                                              "height:20px'>9</div>")),
         [&] { return left("n2") == 0; }},
        {"markup with an element more",
         QJPreviewWrites::replaceInnerHTML(QStringLiteral("m2"), QStringLiteral("<div id='n2' tag='node' style='height:20px'>"
                                                                              "2</div><div id='q2' tag='node' "
                                                                              "style='height:20px'>more</div>")),
         [&] { return mirror.element(QStringLiteral("q2")).has_value(); }},
    });
}

// Content that a block holds but does not place stays where it is when the
// block moves: an element stuck to the view's bottom, one fixed to the view
// (inside an element the mirror does not hold, or itself mirrored), and one
// placed by an outer element once the class that positioned its block is
// taken from the page.
TEST(QJWebViewDisplayTest, TheMirrorKeepsBoxesTheirBlockDoesNotPlace)
{
    QJDisplayPage shown(QJNode::make<QJTopNode>(), QSize(400, 300));
    ASSERT_TRUE(shown.showFixture(
        QStringLiteral("<html><head><style>.held { padding-top: 5px } .held > .card { position: relative }</style></head>"
                       "<body id='b' style='margin:0'><div id='page' tag='slice' class='held'>"
                       "<div id='o0' tag='slice'><div id='n0' tag='node' style='height:20px'></div></div>"
                       "<div id='o1' tag='slice' style='position:relative;height:400px'><div style='height:350px'></div>"
                       "<div id='n1' tag='node' style='position:sticky;bottom:0;height:20px'></div></div>"
                       "<div id='o2' tag='slice' style='position:relative;height:100px'><div style='position:fixed;"
                       "left:10px;top:460px'><div id='n2' tag='node' style='width:30px;height:10px'></div></div></div>"
                       "<div id='o3' tag='slice' style='position:relative;height:100px'><div id='n3' tag='node' "
                       "style='position:fixed;left:50px;top:560px;width:30px;height:10px'></div></div>"
                       "<div id='o4' tag='slice' class='card' style='height:40px'><div id='n4' tag='node' "
                       "style='position:absolute;left:10px;top:10px;width:20px;height:10px'></div></div>"
                       "</div></body></html>"),
        QStringLiteral("n4")));
    const QJLayoutMirror &mirror = shown.webView->layoutMirror();
    const auto top = [&](const char *id) { return mirror.element(QLatin1String(id))->box.top(); };
    writeAndCompare(shown, {
        {"a taller first block", QJPreviewWrites::setStyleProperty(QStringLiteral("n0"), QStringLiteral("height"),
                                                                   QStringLiteral("35px")),
         [&] { return top("o1") == 40; }},
        {"the class that positioned a block taken away",
         QJPreviewWrites::setClassName(QStringLiteral("page"), QString()), [&] { return top("o1") == 35; }},
    });
}

TEST(QJWebViewDisplayTest, AWriteBeforeTheFirstDocumentWaitsForIt)
{
    QJWebView view;
    view.resize(400, 300);
    view.runWrites(QJsonArray{QJPreviewWrites::setClassName(QStringLiteral("s"), QStringLiteral("written"))});
    view.loadDocument(QStringLiteral("<html><body><div id='s' tag='slice' class='loaded'>s</div></body></html>"),
                      QUrl(QStringLiteral("file:///")));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const auto element = view.layoutMirror().element(QStringLiteral("s"));
            return element && element->className == QLatin1String("written");
        },
        10000));
}

TEST(QJWebViewDisplayTest, AClickSelectsAndTheFrameSurroundsThatBlockOnly)
{
    // The sample page, its first block holding a text element.
    const auto root = QJDisplayPage::samplePage(QStringLiteral("home"));
    root->_children().first()->_children().first()->addNode(QJNode::make<QJNodeText>());
    QJDisplayPage shown(root);
    QJWebView &view = *shown.webView;

    // A child widget of the overlay paints over the preview.
    auto *marker = new QWidget(view.controlView());
    marker->setGeometry(600, 5, 10, 10);
    marker->setAutoFillBackground(true);
    marker->setPalette(QPalette(QColor(255, 0, 0)));
    marker->show();

    // The middle of the page's pickable element.
    std::shared_ptr<QJNode> element;
    QJPageWalks::makeAllChildrenPerformSelector(shown.root, [&](QJNode &node) {
        const auto mez = view.layoutMirror().element(node.mezElementId());
        if (!element && node.isPickable() && mez && !mez->box.isEmpty())
            element = node.shared_from_this();
    });
    ASSERT_NE(element, nullptr);
    const QPoint point = view.layoutMirror().element(element->mezElementId())->box.center().toPoint();
    QTest::mouseClick(view.controlView(), Qt::LeftButton, {}, point);
    const auto selection = shown.controller->selection();
    ASSERT_NE(selection, nullptr);
    ASSERT_NE(selection, shown.root);
    // One click selects the block and picks the element under the mouse.
    EXPECT_EQ(shown.controller->pick(), element);
    const QString mezId = selection->mezElementId();
    const auto shows = [&](const QString &id, const char *mark) {
        const auto mez = view.layoutMirror().element(id);
        return mez && mez->className.split(QLatin1Char(' ')).contains(QLatin1String(mark));
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows(mezId, "selected") && shows(element->mezElementId(), "picked"); }, 10000));
    const QRectF frame = view.layoutMirror().element(mezId)->box;
    const QRect pickBox = view.layoutMirror().element(element->mezElementId())->box.toAlignedRect();
    EXPECT_TRUE(frame.contains(point));

    // The frame's colour lies on the inner edge of the selected block's frame
    // element, and nowhere outside it. The view draws some time after the
    // mirror reports the class: grab until the colour shows.
    const QColor blue(0, 120, 255);
    const QRect box = frame.toAlignedRect();
    QImage shot;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            shot = view.grab().toImage();
            return QJDisplayPage::isColour(shot.pixel(QPoint(box.left() + 1, box.center().y()) * shot.devicePixelRatio()),
                                           blue);
        },
        10000));
    if (const QString keep = qEnvironmentVariable("CAIRNS_SELECTION_SCREENSHOT"); !keep.isEmpty())
        shot.save(keep);
    const qreal ratio = shot.devicePixelRatio();
    EXPECT_TRUE(QJDisplayPage::isColour(shot.pixel(QPoint(605, 10) * ratio), QColor(255, 0, 0)));
    EXPECT_TRUE(QJDisplayPage::isColour(shot.pixel(QPoint(box.center().x(), box.top() + 1) * ratio), blue));
    int outside = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (!box.adjusted(-1, -1, 1, 1).contains(QPoint(x, y) / ratio) && QJDisplayPage::isColour(shot.pixel(x, y), blue))
                ++outside;
        }
    }
    EXPECT_EQ(outside, 0);

    // The pick's dashed frame lies along the picked element's edge, and
    // nowhere outside it.
    const QColor orange(255, 140, 0);
    int onEdge = 0;
    int outsidePick = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (!QJDisplayPage::isColour(shot.pixel(x, y), orange))
                continue;
            const QPoint at = QPoint(x, y) / ratio;
            if (!pickBox.adjusted(-1, -1, 1, 1).contains(at))
                ++outsidePick;
            else if (!pickBox.adjusted(3, 3, -3, -3).contains(at))
                ++onEdge;
        }
    }
    EXPECT_GT(onEdge, pickBox.width() / 2);
    EXPECT_EQ(outsidePick, 0);
}

// The preview's handler, noting the thread each request reaches it on.
class ThreadNotingProtocol : public QJURLProtocol
{
public:
    using QJURLProtocol::QJURLProtocol;
    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        threads.append(QThread::currentThread());
        QJURLProtocol::requestStarted(job);
    }
    QList<QThread *> threads;
};

TEST(QJWebViewDisplayTest, PreviewImagesAreServedOnTheMainThreadAsPng)
{
    QJDisplayPage shown(QJDisplayPage::samplePage(QStringLiteral("home")));
    QWebEngineProfile *profile = QJEditorProfile::existing();
    ASSERT_NE(profile, nullptr);
    profile->removeUrlScheme(QJURLProtocol::scheme());
    auto *noting = new ThreadNotingProtocol(profile);
    profile->installUrlSchemeHandler(QJURLProtocol::scheme(), noting);
    const QString address =
        QStringLiteral("qjcairnspreview:///%1/%2/key?1").arg(shown.page->guid(), shown.root->_children().first()->uid());
    const QVariant answer = shown.evaluate(
        QStringLiteral("(function () { var r = new XMLHttpRequest(); r.open('GET', %1, false); r.send();"
                       " return [r.status, r.getResponseHeader('Content-Type'), r.responseText.length]; })()")
            .arg(QString::fromUtf8(QJsonDocument(QJsonArray{address}).toJson(QJsonDocument::Compact)).mid(1).chopped(1)));
    const QVariantList result = answer.toList();
    ASSERT_EQ(result.size(), 3) << answer.toString().toStdString();
    EXPECT_EQ(result.at(1).toString(), QStringLiteral("image/png"));
    EXPECT_EQ(result.at(2).toInt(), 0);
    EXPECT_EQ(noting->threads, QList<QThread *>{QCoreApplication::instance()->thread()});
    profile->removeUrlScheme(QJURLProtocol::scheme());
    QJURLProtocol::installOn(profile);
}

} // namespace
