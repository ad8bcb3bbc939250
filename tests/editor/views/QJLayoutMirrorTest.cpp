/*
 * Tests QJLayoutMirror, which keeps a copy of the page's laid-out elements, built from JSON
 * messages, and answers reads and hit tests from that copy. A full message replaces everything. A
 * delta adds, replaces, removes and shifts elements of the previous snapshot, and is refused
 * before any full snapshot exists. Each message must carry a generation above the last, and one
 * that is stale or malformed in any part is dropped whole. Accepted messages emit changed with
 * their generation, which ChangeLog records. kFull is the shared starting snapshot, and the
 * helpers reduce results to ids or "-" so that cases read as short strings.
 */
#include "editor/views/QJLayoutMirror.h"

#include "foundation/QJLog.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

QJsonObject parse(const char *json)
{
    // QJsonDocument::object() gives an empty object for anything that is not an object, such as
    // the top-level array in one of the malformed cases.
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

QStringList ids(const QList<QJMirrorElement> &elements)
{
    QStringList result;
    for (const auto &element : elements)
        result.append(element.id);
    return result;
}

// The generations the mirror announced.
struct ChangeLog
{
    explicit ChangeLog(QJLayoutMirror &mirror)
    {
        // Stores generations in the order the signal fires, so one accepted message shows up as
        // exactly one entry.
        QObject::connect(&mirror, &QJLayoutMirror::changed, [this](quint64 g) { generations.append(g); });
    }
    QList<quint64> generations;
};

QString hit(const QJLayoutMirror &mirror, double x, double y)
{
    const auto element = mirror.hitTest(QPointF(x, y));
    // "-" means no element holds the point.
    return element ? element->id : QStringLiteral("-");
}

// A block with a container holding two content elements, a second block, and
// an overflowing element that is deeper than the block it sticks out of.
const char *kFull = R"({"kind":"full","generation":3,"scroll":[0,40],"contentSize":[800,1200],"viewport":[800,600],
  "elements":[
   {"id":"out1","uid":"u1","tag":"slice","class":"out","parent":"","box":[0,0,800,300]},
   {"id":"in1","uid":"u1","tag":"","class":"in","parent":"out1","box":[10,10,780,280]},
   {"id":"box2","uid":"u2","tag":"node","class":"box","parent":"in1","box":[10,10,780,280]},
   {"id":"t3","uid":"u3","tag":"node","class":"","parent":"box2","box":[20,20,300,100]},
   {"id":"t4","uid":"u4","tag":"node","class":"","parent":"box2","box":[300,20,300,100]},
   {"id":"out5","uid":"u5","tag":"slice","class":"out","parent":"","box":[0,300,800,300]},
   {"id":"#7","parent":"out5","box":[0,250,100,100]}
  ]})";

TEST(QJLayoutMirror, FullSnapshotAnswersReads)
{
    QJLayoutMirror mirror;
    ChangeLog spy(mirror);
    // Generation 3 is the baseline that later deltas must exceed.
    mirror.applySnapshot(parse(kFull));
    EXPECT_EQ(mirror.generation(), 3u);
    EXPECT_EQ(mirror.scrollPosition(), QPointF(0, 40));
    EXPECT_EQ(mirror.contentSize(), QSizeF(800, 1200));
    EXPECT_EQ(mirror.viewportSize(), QSizeF(800, 600));
    // A single full snapshot emits changed once, carrying its own generation.
    EXPECT_EQ(spy.generations, QList<quint64>({3}));

    const auto in1 = mirror.element(QStringLiteral("in1"));
    ASSERT_TRUE(in1);
    EXPECT_EQ(in1->className, QStringLiteral("in"));
    EXPECT_EQ(in1->parentId, QStringLiteral("out1"));
    EXPECT_EQ(in1->box, QRectF(10, 10, 780, 280));
    EXPECT_FALSE(mirror.element(QStringLiteral("nothing")));
    // All elements sharing a uid come back in snapshot order: here the outer and inner parts of
    // the first block.
    EXPECT_EQ(ids(mirror.elementsWithUid(QStringLiteral("u1"))), QStringList({"out1", "in1"}));
    EXPECT_EQ(ids(mirror.children(QStringLiteral("box2"))), QStringList({"t3", "t4"}));
    // An empty parent id lists the top-level elements.
    EXPECT_EQ(ids(mirror.children(QString())), QStringList({"out1", "out5"}));
}

TEST(QJLayoutMirror, HitTestTakesTheDeepestThenTheLater)
{
    QJLayoutMirror mirror;
    mirror.applySnapshot(parse(kFull));
    const struct
    {
        double x, y;
        const char *expected;
    } cases[] = {
        {5, 5, "out1"},     // the outer element's own margin
        {15, 15, "box2"},   // box2 is as large as in1 but deeper
        {50, 50, "t3"},     // a content element
        {310, 50, "t4"},    // t3 and t4 overlap at x 300..320: equally deep, t4 is later
        {320, 50, "t4"},    // t3's right edge belongs to what follows
        {700, 200, "box2"}, // an empty area of the container answers the container
        {50, 295, "#7"},    // overflow: deeper than out1 although out1 holds the point
        {50, 320, "#7"},
        {500, 400, "out5"},
        {900, 50, "-"},
        {-1, 0, "-"},
    };
    // Depth counts parent steps from the top level: out1 is 0, in1 is 1, box2 is 2, t3 and t4 are
    // 3, and #7 is 1. A box holds its left and top edges but not its right and bottom.
    for (const auto &c : cases)
        EXPECT_EQ(hit(mirror, c.x, c.y), QString::fromLatin1(c.expected)) << c.x << "," << c.y;
}

// A box a fraction of a pixel in (a centred block) holds points as the
// engine's hit test does: against its edges rounded to whole pixels.
TEST(QJLayoutMirror, HitTestSnapsEdgesToWholePixels)
{
    QJLayoutMirror mirror;
    // Box a spans x 250.25 to 350.75 and y 10.5 to 30.5. Rounded, that is x 250 to 351 and y 11 to
    // 31, right and bottom excluded. So x 250 and 350 hit while 249.9 and 351 miss, and y 10
    // misses while 11 and 30.9 hit.
    mirror.applySnapshot(parse(R"({"kind":"full","generation":1,"scroll":[0,0],"contentSize":[1,1],"viewport":[1,1],
      "elements":[{"id":"a","box":[250.25,10.5,100.5,20]}]})"));
    const struct
    {
        double x, y;
        const char *expected;
    } cases[] = {{250, 15, "a"}, {249.9, 15, "-"}, {350, 15, "a"}, {351, 15, "-"}, {260, 10, "-"}, {260, 11, "a"},
                 {260, 30.9, "a"}, {260, 31, "-"}};
    for (const auto &c : cases)
        EXPECT_EQ(hit(mirror, c.x, c.y), QLatin1String(c.expected)) << c.x << "," << c.y;
}

TEST(QJLayoutMirror, DeltaChangesAddsAndRemoves)
{
    QJLayoutMirror mirror;
    mirror.applySnapshot(parse(kFull));
    // A write that moves a box keeps every index: the next read sees it.
    mirror.applySnapshot(parse(R"({"kind":"delta","generation":4,"scroll":[0,40],"contentSize":[800,1200],
      "viewport":[800,600],"elements":[
        {"id":"t4","uid":"u4","tag":"node","class":"picked","parent":"box2","box":[300,200,300,50],"order":4}]})"));
    // t4 now covers y 200 to 250, so the point at x 310, y 50 lies only in t3.
    EXPECT_EQ(hit(mirror, 310, 50), QStringLiteral("t3"));
    EXPECT_EQ(hit(mirror, 310, 210), QStringLiteral("t4"));
    EXPECT_EQ(mirror.element(QStringLiteral("t4"))->className, QStringLiteral("picked"));

    ChangeLog spy(mirror);
    // This one delta replaces t3, adds t9 at order 5 and removes t4. The signal below must fire
    // once for the whole message.
    mirror.applySnapshot(parse(R"({"kind":"delta","generation":5,"scroll":[0,0],"contentSize":[800,900],
      "viewport":[800,600],"elements":[
        {"id":"t3","uid":"u3","tag":"node","class":"picked","parent":"box2","box":[20,20,300,200],"order":3},
        {"id":"t9","uid":"u9","tag":"node","class":"","parent":"box2","box":[600,20,100,100],"order":5}],
      "removed":["t4"]})"));
    EXPECT_EQ(spy.generations, QList<quint64>({5}));
    EXPECT_EQ(mirror.generation(), 5u);
    EXPECT_EQ(mirror.scrollPosition(), QPointF(0, 0));
    EXPECT_EQ(mirror.element(QStringLiteral("t3"))->className, QStringLiteral("picked"));
    EXPECT_FALSE(mirror.element(QStringLiteral("t4")));
    // With t4 gone, box2's children are t3 followed by the new t9.
    EXPECT_EQ(ids(mirror.children(QStringLiteral("box2"))), QStringList({"t3", "t9"}));
    EXPECT_EQ(hit(mirror, 50, 150), QStringLiteral("t3"));
    EXPECT_EQ(hit(mirror, 650, 50), QStringLiteral("t9"));
    // x 400 lies in box2 but in neither child: t3 ends at 320 and t9 starts at 600.
    EXPECT_EQ(hit(mirror, 400, 50), QStringLiteral("box2"));

    // A later full snapshot replaces everything.
    mirror.applySnapshot(parse(R"({"kind":"full","generation":6,"scroll":[0,0],"contentSize":[1,1],
      "viewport":[1,1],"elements":[]})"));
    EXPECT_FALSE(mirror.element(QStringLiteral("t3")));
    // Nothing from the earlier deltas survives: the point that hit t3 now hits nothing.
    EXPECT_EQ(hit(mirror, 50, 150), QStringLiteral("-"));
}

TEST(QJLayoutMirror, ShiftsMoveRunsOfElementsInDocumentOrder)
{
    QJLayoutMirror mirror;
    mirror.applySnapshot(parse(kFull));
    // t3 grew, so t4 (order 4) moved down by 0.1; out5 and #7 (orders 5 and 6)
    // moved by 30.25. A shift names the places as they stood, before the
    // removal and the insertion in the same message.
    mirror.applySnapshot(parse(R"({"kind":"delta","generation":4,"scroll":[0,40],"contentSize":[800,1230],
      "viewport":[800,600],"elements":[
        {"id":"t3","uid":"u3","tag":"node","class":"","parent":"box2","box":[20,20,300,130],"order":3},
        {"id":"n8","parent":"","box":[0,900,10,10],"order":6}],
      "shifts":[{"order":4,"count":1,"by":[0,0.1]},{"order":5,"count":2,"by":[0,30.25]}],
      "removed":["#7"]})"));
    // Before this message, orders ran out1 0, in1 1, box2 2, t3 3, t4 4, out5 5 and #7 6. The
    // shifts therefore move t4 and the run out5 and #7, and n8 then takes #7's place at order 6.
    EXPECT_EQ(mirror.generation(), 4u);
    // 20 + 0.1 = 20.1; only y moves.
    EXPECT_EQ(mirror.element(QStringLiteral("t4"))->box, QRectF(300, 20.1, 300, 100));
    // 300 + 30.25 = 330.25.
    EXPECT_EQ(mirror.element(QStringLiteral("out5"))->box, QRectF(0, 330.25, 800, 300));
    EXPECT_FALSE(mirror.element(QStringLiteral("#7")));
    // n8 arrived in the same message and keeps exactly the box it was given.
    EXPECT_EQ(mirror.element(QStringLiteral("n8"))->box, QRectF(0, 900, 10, 10));
    EXPECT_EQ(mirror.element(QStringLiteral("out1"))->box, QRectF(0, 0, 800, 300));
    EXPECT_EQ(hit(mirror, 50, 140), QStringLiteral("t3"));
    // y 320 is below out1, which ends at 300, and above out5's new top, and #7 is gone, so nothing
    // is hit.
    EXPECT_EQ(hit(mirror, 500, 320), QStringLiteral("-"));
    EXPECT_EQ(hit(mirror, 500, 331), QStringLiteral("out5"));
    // n8 has an empty parent, so it joins the top level after out5.
    EXPECT_EQ(ids(mirror.children(QString())), QStringList({"out1", "out5", "n8"}));

    // The next shift finds the elements by the order the last message left.
    mirror.applySnapshot(parse(R"({"kind":"delta","generation":5,"scroll":[0,40],"contentSize":[800,1230],
      "viewport":[800,600],"elements":[],"shifts":[{"order":5,"count":2,"by":[-1,-2]}]})"));
    // After the last message, out5 is at order 5 and n8 at order 6, so count 2 moves both by -1,
    // -2: 330.25 - 2 = 328.25 and 900 - 2 = 898.
    EXPECT_EQ(mirror.element(QStringLiteral("out5"))->box, QRectF(-1, 328.25, 800, 300));
    EXPECT_EQ(mirror.element(QStringLiteral("n8"))->box, QRectF(-1, 898, 10, 10));
    // t4 at order 4 lies outside the run and keeps 20.1.
    EXPECT_EQ(mirror.element(QStringLiteral("t4"))->box, QRectF(300, 20.1, 300, 100));
}

// A content element's text style, as the editor draws it in place: the
// families as CSS lists them, quotes taken off.
TEST(QJLayoutMirror, ContentElementsCarryTheirFont)
{
    QJLayoutMirror mirror;
    // The font member is a string containing a JSON array: families, pixel size, red, green, blue,
    // alpha, line height and four insets.
    mirror.applySnapshot(parse(R"({"kind":"full","generation":1,"scroll":[0,0],"contentSize":[1,1],"viewport":[1,1],
      "elements":[{"id":"t","tag":"node","box":[0,0,10,10],"font":"[\"\\\"Liberation Serif\\\", 'Georgia', serif\",18.5,10,20,30,128,25.9,1,2,3,4]"},
                  {"id":"o","tag":"slice","box":[0,0,10,10]}]})"));
    const auto text = mirror.element(QStringLiteral("t"));
    ASSERT_TRUE(text && text->font);
    // Both double and single quotes are stripped, and the comma-separated list keeps its order.
    EXPECT_EQ(text->font->families, QStringList({"Liberation Serif", "Georgia", "serif"}));
    EXPECT_EQ(text->font->pixelSize, 18.5);
    EXPECT_EQ(text->font->colour, QColor(10, 20, 30, 128));
    EXPECT_EQ(text->font->lineHeight, 25.9);
    EXPECT_EQ(text->font->insets, QMarginsF(1, 2, 3, 4));
    // o has no font member, so its font stays empty.
    EXPECT_FALSE(mirror.element(QStringLiteral("o"))->font);
}

TEST(QJLayoutMirror, StaleAndMalformedMessagesLeaveTheSnapshot)
{
    // The first part of the list breaks one of these rules: a generation not above 3; an unknown
    // kind; a generation that is a string, negative or fractional; a pair of only one number;
    // elements missing, or holding a non-object, an empty id, a three-number or negative-size box,
    // or a numeric uid; a delta element without an order; and removed entries not given as an
    // array of strings.
    const char *cases[] = {
        // stale: not above the last generation
        R"({"kind":"full","generation":3,"scroll":[0,0],"contentSize":[1,1],"viewport":[1,1],"elements":[]})",
        R"({"kind":"delta","generation":2,"scroll":[0,0],"contentSize":[1,1],"viewport":[1,1],"elements":[],"removed":["t3"]})",
        // malformed
        R"({"kind":"partial","generation":9,"scroll":[0,0],"contentSize":[1,1],"viewport":[1,1],"elements":[]})",
        R"({"kind":"full","generation":"9","scroll":[0,0],"contentSize":[1,1],"viewport":[1,1],"elements":[]})",
        R"({"kind":"full","generation":-1,"scroll":[0,0],"contentSize":[1,1],"viewport":[1,1],"elements":[]})",
        R"({"kind":"full","generation":9.5,"scroll":[0,0],"contentSize":[1,1],"viewport":[1,1],"elements":[]})",
        R"({"kind":"full","generation":9,"scroll":[0],"contentSize":[1,1],"viewport":[1,1],"elements":[]})",
        R"({"kind":"full","generation":9,"scroll":[0,0],"contentSize":[1,1],"viewport":[1,1]})",
        R"({"kind":"full","generation":9,"scroll":[0,0],"contentSize":[1,1],"viewport":[1,1],"elements":[{"id":"a","box":[0,0,1,1]},7]})",
        R"({"kind":"full","generation":9,"scroll":[0,0],"contentSize":[1,1],"viewport":[1,1],"elements":[{"id":"","box":[0,0,1,1]}]})",
        R"({"kind":"full","generation":9,"scroll":[0,0],"contentSize":[1,1],"viewport":[1,1],"elements":[{"id":"a","box":[0,0,1]}]})",
        R"({"kind":"full","generation":9,"scroll":[0,0],"contentSize":[1,1],"viewport":[1,1],"elements":[{"id":"a","box":[0,0,-1,1]}]})",
        R"({"kind":"full","generation":9,"scroll":[0,0],"contentSize":[1,1],"viewport":[1,1],"elements":[{"id":"a","uid":5,"box":[0,0,1,1]}]})",
        R"({"kind":"delta","generation":9,"scroll":[0,0],"contentSize":[1,1],"viewport":[1,1],"elements":[{"id":"a","box":[0,0,1,1]}]})",
        R"({"kind":"delta","generation":9,"scroll":[0,0],"contentSize":[1,1],"viewport":[1,1],"elements":[],"removed":[3]})",
        R"({"kind":"delta","generation":9,"scroll":[0,0],"contentSize":[1,1],"viewport":[1,1],"elements":[],"removed":"t3"})",
        R"([1,2])",
        // malformed shifts (t3 is at order 3 of 0..6)
        R"({"kind":"full","generation":9,"scroll":[0,0],"contentSize":[1,1],"viewport":[1,1],"elements":[],"shifts":[]})",
        R"({"kind":"delta","generation":9,"scroll":[0,0],"contentSize":[1,1],"viewport":[1,1],"elements":[],"shifts":{}})",
        R"({"kind":"delta","generation":9,"scroll":[0,0],"contentSize":[1,1],"viewport":[1,1],"elements":[],"shifts":[3]})",
        R"({"kind":"delta","generation":9,"scroll":[0,0],"contentSize":[1,1],"viewport":[1,1],"elements":[],"shifts":[{"order":3,"count":0,"by":[0,900]}]})",
        R"({"kind":"delta","generation":9,"scroll":[0,0],"contentSize":[1,1],"viewport":[1,1],"elements":[],"shifts":[{"order":3,"by":[0,900]}]})",
        R"({"kind":"delta","generation":9,"scroll":[0,0],"contentSize":[1,1],"viewport":[1,1],"elements":[],"shifts":[{"order":-1,"count":5,"by":[0,900]}]})",
        R"({"kind":"delta","generation":9,"scroll":[0,0],"contentSize":[1,1],"viewport":[1,1],"elements":[],"shifts":[{"order":3.5,"count":1,"by":[0,900]}]})",
        R"({"kind":"delta","generation":9,"scroll":[0,0],"contentSize":[1,1],"viewport":[1,1],"elements":[],"shifts":[{"order":3,"count":1,"by":[900]}]})",
        R"({"kind":"delta","generation":9,"scroll":[0,0],"contentSize":[1,1],"viewport":[1,1],"elements":[],"shifts":[{"order":3,"count":1,"by":[0,"9"]}]})",
        // past the last element, and an order nothing has
        R"({"kind":"delta","generation":9,"scroll":[0,0],"contentSize":[1,1],"viewport":[1,1],"elements":[],"shifts":[{"order":3,"count":5,"by":[0,900]}]})",
        R"({"kind":"delta","generation":9,"scroll":[0,0],"contentSize":[1,1],"viewport":[1,1],"elements":[],"shifts":[{"order":3,"count":1,"by":[0,900]},{"order":2147483647,"count":2147483647,"by":[0,1]}]})",
        // overlapping, and out of document order
        R"({"kind":"delta","generation":9,"scroll":[0,0],"contentSize":[1,1],"viewport":[1,1],"elements":[],"shifts":[{"order":2,"count":2,"by":[0,900]},{"order":3,"count":1,"by":[0,1]}]})",
        R"({"kind":"delta","generation":9,"scroll":[0,0],"contentSize":[1,1],"viewport":[1,1],"elements":[],"shifts":[{"order":3,"count":1,"by":[0,900]},{"order":0,"count":1,"by":[0,1]}]})",
        // fonts that are not [families, size, red, green, blue, alpha, line height, four insets]
        R"({"kind":"full","generation":9,"scroll":[0,0],"contentSize":[1,1],"viewport":[1,1],"elements":[{"id":"a","box":[0,0,1,1],"font":["serif",16,0,0,0,255]}]})",
        R"({"kind":"full","generation":9,"scroll":[0,0],"contentSize":[1,1],"viewport":[1,1],"elements":[{"id":"a","box":[0,0,1,1],"font":"[\"serif\",16,0,0,0,255,0,0,0,0]"}]})",
        R"({"kind":"full","generation":9,"scroll":[0,0],"contentSize":[1,1],"viewport":[1,1],"elements":[{"id":"a","box":[0,0,1,1],"font":"[\"serif\",16,0,300,0,255,0,0,0,0,0]"}]})",
        R"({"kind":"full","generation":9,"scroll":[0,0],"contentSize":[1,1],"viewport":[1,1],"elements":[{"id":"a","box":[0,0,1,1],"font":"[\"serif\",16,0,0,0,255,0,-2,0,0,0]"}]})",
        R"({"kind":"full","generation":9,"scroll":[0,0],"contentSize":[1,1],"viewport":[1,1],"elements":[{"id":"a","box":[0,0,1,1],"font":"not json"}]})",
        // a good shift with a bad element: nothing of it is taken
        R"({"kind":"delta","generation":9,"scroll":[0,0],"contentSize":[1,1],"viewport":[1,1],"elements":[{"id":"t3","box":[0,0,1,1]}],"shifts":[{"order":3,"count":1,"by":[0,900]}]})",
    };
    // The rest break these rules: shifts inside a full message, or not an array of objects with a
    // whole non-negative order, a positive count and a two-number by; runs past the last element,
    // or at an order nothing has; overlapping or backwards runs; fonts not given as a string of an
    // eleven-item array, a channel over 255, a negative inset, or text that is not JSON.
    for (const char *json : cases) {
        QJLayoutMirror mirror;
        mirror.applySnapshot(parse(kFull));
        ChangeLog spy(mirror);
        QJLogCapture log;
        // Each malformed message is applied to a fresh mirror holding kFull. The checks below
        // confirm that no part of it took effect, including the last case, whose shift alone is
        // valid.
        mirror.applySnapshot(parse(json));
        EXPECT_TRUE(spy.generations.isEmpty()) << json;
        EXPECT_EQ(mirror.generation(), 3u) << json;
        EXPECT_EQ(hit(mirror, 50, 50), QStringLiteral("t3")) << json;
        EXPECT_EQ(mirror.scrollPosition(), QPointF(0, 40)) << json;
    }
}

TEST(QJLayoutMirror, DeltaBeforeFullIsRefusedAndParentLoopsDoNotHang)
{
    QJLayoutMirror mirror;
    QJLogCapture log;
    // No full snapshot exists yet, so the delta has nothing to apply to and is refused with a log
    // line.
    mirror.applySnapshot(parse(R"({"kind":"delta","generation":1,"scroll":[0,0],"contentSize":[1,1],
      "viewport":[1,1],"elements":[]})"));
    EXPECT_TRUE(log.contains(QStringLiteral("applySnapshot: a delta before any full snapshot")));
    // Generation 0 is a valid first snapshot.
    mirror.applySnapshot(parse(R"({"kind":"full","generation":0,"scroll":[0,0],"contentSize":[9,9],
      "viewport":[9,9],"elements":[
       {"id":"a","parent":"b","box":[0,0,10,10]},{"id":"b","parent":"a","box":[0,0,10,10]},
       {"id":"c","parent":"c","box":[0,0,10,10]},{"id":"d","parent":"gone","box":[0,0,10,10]}]})"));
    // a and b name each other as parents, c names itself and d names a missing parent. The
    // snapshot is still taken, and the hit test, which ranks elements by depth, still returns an
    // element.
    EXPECT_EQ(mirror.contentSize(), QSizeF(9, 9));
    EXPECT_TRUE(mirror.hitTest(QPointF(5, 5)));
}

} // namespace
