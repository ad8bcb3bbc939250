/*
 * Checks that the keyed unarchiver reads the encodings the platform's own archiver produces as
 * well as the project's. These include inline or referenced scalars, numbers asked for as another
 * kind, boxed mutable strings, data, lists and dictionaries, sixteen-byte integers, dates, URLs
 * with a base and "$null". Each table case builds an archive, reads it and states whether reading
 * should be lossy, which must match both the unarchiver's flag and whether anything was logged.
 * Two further tests check that unknown classes come through as opaque objects or as their
 * registered superclass, keep the keys nobody read, and write them back.
 */
#include "support/QJArchiveFixture.h"

#include "foundation/QJLog.h"
#include "foundation/QJOpaqueArchivedObject.h"

#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QStringList mutableString{"NSMutableString", "NSString", "NSObject"};
const QStringList mutableData{"NSMutableData", "NSData", "NSObject"};
const QStringList immutableArray{"NSArray", "NSObject"};
const QStringList immutableDictionary{"NSDictionary", "NSObject"};

// Property-list values plus NSNull and NSURL, the set every table case decodes against.
QJAcceptedClasses everyPlainValue()
{
    return QJAcceptedClasses::propertyListValues().add("NSNull").add("NSURL");
}

// An archive whose root object is a QJTestShape-like dictionary holding the
// given keys, in an unregistered class so every key can be inspected.
struct Tolerance
{
    // Names the case in failure traces.
    const char *name;
    // Fills the fixture with the keys the check reads.
    std::function<void(QJArchiveFixture &)> build;
    // Reads the keys back from an unarchiver opened on the built bytes.
    std::function<void(QJKeyedUnarchiver &)> check;
    // Whether reading must be lossy; a log line is expected exactly when it is.
    bool lossy = false;
};

} // namespace

TEST(QJKeyedArchiveReader, readsThePlatformFormsBesidesOurOwn)
{
    using F = QJArchiveFixture;
    const std::vector<Tolerance> cases = {
        {"inline and referenced scalars",
         [](F &f) {
             f.setTop("inlineInt", f.w.addInt(42));
             // The same kind of value, held in its own entry and reached through a UID instead of
             // written inline.
             f.setTop("refInt", f.uid(f.entry(f.w.addInt(43))));
             f.setTop("inlineText", f.w.addString("inline"));
         },
         [](QJKeyedUnarchiver &u) {
             EXPECT_EQ(u.decodeInt32("inlineInt"), 42);
             EXPECT_EQ(u.decodeInt32("refInt"), 43);
             EXPECT_EQ(u.decodeObject("refInt", everyPlainValue()), QVariant(qint64(43)));
             EXPECT_EQ(u.decodeObject("inlineText", everyPlainValue()).toString(), "inline");
         }},
        {"cross-kind numbers",
         [](F &f) {
             f.setTop("real", f.uid(f.entry(f.w.addReal(2.9))));
             f.setTop("flag", f.w.addBool(true));
             f.setTop("int", f.w.addInt(-3));
         },
         [](QJKeyedUnarchiver &u) {
             // The real is truncated toward zero: 2.9 reads as 2.
             EXPECT_EQ(u.decodeInt32("real"), 2);
             EXPECT_EQ(u.decodeInt64("flag"), 1);
             // Any non-zero integer reads as true; -3 does.
             EXPECT_TRUE(u.decodeBool("int"));
             EXPECT_DOUBLE_EQ(u.decodeDouble("int"), -3.0);
             EXPECT_DOUBLE_EQ(u.decodeDouble("flag"), 1.0);
         }},
        {"an integer beyond 32 bits is absent, not truncated",
         [](F &f) { f.setTop("big", f.w.addInt(qint64(1) << 40)); },
         [](QJKeyedUnarchiver &u) {
             bool ok = true;
             // Instead of wrapping, the 32-bit read gives 0, clears ok and counts as a drop, which
             // makes the case lossy.
             EXPECT_EQ(u.decodeInt32("big", &ok), 0);
             EXPECT_FALSE(ok);
             EXPECT_EQ(u.decodeInt64("big"), qint64(1) << 40);
         },
         true},
        {"mutable string, data, list and dictionary objects",
         [](F &f) {
             // Each value is boxed in an object of a mutable class and keeps its contents under
             // "NS.string" or "NS.bytes".
             const quint64 text = f.objectEntry(mutableString, {{"NS.string", f.w.addString("boxed")}});
             const quint64 data = f.objectEntry(mutableData, {{"NS.bytes", f.w.addData("bytes")}});
             const quint64 list = f.objectEntry(immutableArray, {{"NS.objects", f.uids({text, data})}});
             const quint64 key = f.stringEntry("key");
             const quint64 dict = f.objectEntry(immutableDictionary, {{"NS.keys", f.uids({key})}, {"NS.objects", f.uids({list})}});
             f.setRoot(dict);
         },
         [](QJKeyedUnarchiver &u) {
             const QVariantMap map = u.decodeObject("root", everyPlainValue()).toMap();
             EXPECT_EQ(map.value("key"), QVariant(QVariantList{QString("boxed"), QByteArray("bytes")}));
         }},
        {"mutable data keeps its bytes under NS.data",
         [](F &f) { f.setRoot(f.objectEntry(mutableData, {{"NS.data", f.w.addData("mutable")}})); },
         [](QJKeyedUnarchiver &u) {
             EXPECT_EQ(u.decodeObject("root", everyPlainValue()), QVariant(QByteArray("mutable")));
         }},
        {"sixteen-byte integers: unsigned above the signed range, or sign-extended",
         [](F &f) {
             // 2^63 + 5 does not fit a signed 64-bit integer, so it must come back as unsigned.
             f.setTop("unsigned", f.uid(f.entry(f.w.addUnsignedInt((quint64(1) << 63) + 5))));
             f.setTop("max", f.w.addUnsignedInt(~quint64(0)));
         },
         [](QJKeyedUnarchiver &u) {
             const QVariant value = u.decodeObject("unsigned", everyPlainValue());
             EXPECT_EQ(value.typeId(), QMetaType::ULongLong);
             EXPECT_EQ(value.toULongLong(), (quint64(1) << 63) + 5);
             EXPECT_EQ(u.decodeObject("max", everyPlainValue()).toULongLong(), ~quint64(0));
             // The double is the exact decimal value of 2^63 + 5.
             EXPECT_DOUBLE_EQ(u.decodeDouble("unsigned"), 9223372036854775813.0);
         }},
        {"a sixteen-byte integer asked for as a signed one is absent",
         [](F &f) { f.setTop("unsigned", f.w.addUnsignedInt((quint64(1) << 63) + 5)); },
         [](QJKeyedUnarchiver &u) {
             bool ok = true;
             // A signed read of that value gives 0 with ok false, instead of a negative number.
             EXPECT_EQ(u.decodeInt64("unsigned", &ok), 0);
             EXPECT_FALSE(ok);
         },
         true},
        {"a date beyond what a date holds is absent",
         [](F &f) {
             f.setTop("inline", f.w.addDate(1e300));
             // The object form keeps its time under "NS.time"; 1e300 and -1e300 seconds are beyond
             // the range a date holds.
             f.setTop("object", f.uid(f.objectEntry({"NSDate", "NSObject"}, {{"NS.time", f.w.addReal(-1e300)}})));
         },
         [](QJKeyedUnarchiver &u) {
             EXPECT_FALSE(u.decodeObject("inline", everyPlainValue()).isValid());
             EXPECT_FALSE(u.decodeObject("object", everyPlainValue()).isValid());
             EXPECT_EQ(u.droppedCount(), 2);
         },
         true},
        {"a URL with a base",
         [](F &f) {
             // UID 0 is the "$null" entry, so the base URL has no base of its own.
             const quint64 base = f.objectEntry({"NSURL", "NSObject"}, {{"NS.base", f.uid(0)}, {"NS.relative", f.uid(f.stringEntry("https://example.com/dir/"))}});
             f.setRoot(f.objectEntry({"NSURL", "NSObject"}, {{"NS.base", f.uid(base)}, {"NS.relative", f.uid(f.stringEntry("a.png"))}}));
         },
         [](QJKeyedUnarchiver &u) {
             EXPECT_EQ(u.decodeObject("root", everyPlainValue()).toUrl(), QUrl("https://example.com/dir/a.png"));
         }},
        {"$null under a key is absent",
         [](F &f) { f.setTop("nothing", f.uid(0)); },
         [](QJKeyedUnarchiver &u) {
             // A key that holds "$null" counts as absent, the same as a key that is not there.
             EXPECT_FALSE(u.containsValueForKey("nothing"));
             EXPECT_FALSE(u.decodeObject("nothing", everyPlainValue()).isValid());
             EXPECT_FALSE(u.containsValueForKey("missing"));
         }},
        {"wrong kinds are absent",
         [](F &f) {
             f.setTop("text", f.uid(f.stringEntry("not a number")));
             f.setTop("data", f.w.addData("raw"));
         },
         [](QJKeyedUnarchiver &u) {
             bool ok = true;
             EXPECT_EQ(u.decodeInt32("text", &ok), 0);
             EXPECT_FALSE(ok);
             EXPECT_FALSE(u.decodeObject("data", {"NSString"}).isValid());
             EXPECT_FALSE(u.decodeObject("text", {"NSNumber"}).isValid());
             // The three drops are the integer read of a string, data asked for as NSString, and a
             // string asked for as NSNumber.
             EXPECT_EQ(u.droppedCount(), 3);
         },
         true},
    };
    for (const Tolerance &c : cases) {
        SCOPED_TRACE(c.name);
        QJArchiveFixture fixture;
        c.build(fixture);
        QJLogCapture log;
        QJKeyedUnarchiver unarchiver(fixture.bytes());
        ASSERT_TRUE(unarchiver.isValid());
        c.check(unarchiver);
        EXPECT_EQ(unarchiver.isLossy(), c.lossy);
        // Exactly the lossy cases log something, and only they do.
        EXPECT_EQ(!log.lines().isEmpty(), c.lossy);
    }
}

TEST(QJKeyedArchiveReader, unknownClassInsideADictionarySurvivesRewrite)
{
    using F = QJArchiveFixture;
    F f;
    const QStringList legacy{"QJLegacyImage", "NSObject"};
    // One blob object referenced from two keys, to check that the sharing survives.
    const quint64 sharedBlob = f.objectEntry({"QJLegacyBlob", "NSObject"}, {{"bytes", f.w.addData("\x01\x02")}});
    const quint64 image = f.objectEntry(legacy, {{"width", f.w.addInt(640)},
                                                 {"scale", f.w.addReal(1.5)},
                                                 {"first", f.uid(sharedBlob)},
                                                 {"second", f.uid(sharedBlob)},
                                                 {"label", f.uid(f.stringEntry("photo"))}});
    const quint64 key = f.stringEntry("image");
    f.setRoot(f.objectEntry(immutableDictionary, {{"NS.keys", f.uids({key})}, {"NS.objects", f.uids({image})}}));

    const QJAcceptedClasses accepted = everyPlainValue().allowOpaque();
    QJKeyedUnarchiver unarchiver(f.bytes());
    const QVariantMap map = unarchiver.decodeObject("root", accepted).toMap();
    // An opaque object allowed by the accepted set is not a loss.
    EXPECT_FALSE(unarchiver.isLossy());
    const auto opaque = QJArchivedObject::fromVariant<QJOpaqueArchivedObject>(map.value("image"));
    ASSERT_TRUE(opaque);
    EXPECT_EQ(opaque->classChain(), legacy);
    QStringList keys;
    for (const auto &kept : opaque->keys())
        keys.append(kept.first);
    // The keys come back in the order they were archived.
    EXPECT_EQ(keys, QStringList({"width", "scale", "first", "second", "label"}));
    EXPECT_EQ(opaque->value("width"), QVariant(qint64(640)));
    const auto first = opaque->value("first").value<QJArchiveReference>().target;
    // Both keys resolve to the same decoded blob, not to two copies.
    EXPECT_EQ(first, opaque->value("second").value<QJArchiveReference>().target);
    const auto blob = QJArchivedObject::fromVariant<QJOpaqueArchivedObject>(first);
    ASSERT_TRUE(blob);
    EXPECT_EQ(blob->value("bytes"), QVariant(QByteArray("\x01\x02")));

    const QByteArray written = QJKeyedArchiver::archivedDataWithRootObject(map);
    // The shared blob is written once on rewrite, so its class name appears a single time.
    EXPECT_EQ(written.count("QJLegacyBlob"), 1);
    QJKeyedUnarchiver again(written);
    const QVariantMap reread = again.decodeObject("root", accepted).toMap();
    // A second read and write gives identical bytes.
    EXPECT_EQ(QJKeyedArchiver::archivedDataWithRootObject(reread), written);
    const auto rereadImage = QJArchivedObject::fromVariant<QJOpaqueArchivedObject>(reread.value("image"));
    ASSERT_TRUE(rereadImage);
    EXPECT_EQ(rereadImage->value("scale"), QVariant(1.5));
    // A value that was referenced comes back as a reference whose target holds the decoded string.
    EXPECT_EQ(rereadImage->value("label").value<QJArchiveReference>().target, QVariant(QString("photo")));

    // Without opaque values allowed, the unknown object is refused, not instantiated.
    QJLogCapture log;
    QJKeyedUnarchiver strict(written);
    // The strict read drops just the unknown entry from the dictionary and logs its class name.
    EXPECT_FALSE(strict.decodeObject("root", everyPlainValue()).toMap().contains("image"));
    EXPECT_TRUE(strict.isLossy());
    EXPECT_TRUE(log.contains("QJLegacyImage"));
}

TEST(QJKeyedArchiveReader, unknownSubclassIsReadAsItsRegisteredClassAndKeepsWhatItDidNotRead)
{
    QJArchiveClassRegistry registry;
    QJTestShape::registerIn(registry);
    QJArchiveFixture f;
    const QStringList circleChain{"QJTestCircle", "QJTestShape", "NSObject"};
    // "name" and "sides" are keys QJTestShape reads; "radius" and "filled" belong only to the
    // unregistered subclass.
    f.setRoot(f.objectEntry(circleChain, {{"name", f.uid(f.stringEntry("round"))},
                                          {"radius", f.uid(f.entry(f.w.addReal(2.5)))},
                                          {"sides", f.w.addInt(9)},
                                          {"filled", f.w.addBool(true)}}));
    const QByteArray bytes = f.bytes();

    QJKeyedUnarchiver plain(bytes, {}, registry);
    // Without substitution the unknown subclass is refused outright.
    EXPECT_FALSE(plain.decodeObject("root", QJTestShape::accepted()).isValid());

    QJKeyedUnarchiver unarchiver(bytes, {}, registry);
    auto shape = unarchiver.decodeObjectOfClass<QJTestShape>("root", QJTestShape::accepted().allowSubstitution());
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->name, "round");
    EXPECT_EQ(shape->archivedClassChain(), circleChain);
    // Only the keys the registered class did not read are carried, in archive order.
    ASSERT_EQ(shape->carriedKeys().size(), 2u);
    EXPECT_EQ(shape->carriedKeys()[0].first, "radius");
    EXPECT_EQ(shape->carriedKeys()[1].first, "filled");

    // Written back: its own keys first, then the kept ones; its own value wins.
    shape->sides = 12;
    // The carried keys are replaced with a stale "sides" 99 alongside the two kept ones.
    shape->setArchivedForm(shape->archivedClassChain(),
                           {shape->carriedKeys()[0], shape->carriedKeys()[1], {"sides", QVariant(qint64(99))}});
    QJKeyedArchiver archiver(registry);
    archiver.encodeObject(shape, "root");
    const QByteArray written = archiver.finishEncoding();
    QJKeyedUnarchiver reread(written, {}, registry);
    auto again = reread.decodeObjectOfClass<QJTestShape>("root", QJTestShape::accepted().allowSubstitution());
    ASSERT_TRUE(again);
    // The object's own "sides" of 12 is written before the carried keys and wins over the stale
    // 99.
    EXPECT_EQ(again->sides, 12);
    EXPECT_EQ(again->archivedClassChain(), circleChain);
    ASSERT_EQ(again->carriedKeys().size(), 2u);
    // "radius" was referenced in the source and stays a reference to 2.5; "filled" was inline and
    // stays a plain value.
    EXPECT_EQ(again->carriedKeys()[0].second.value<QJArchiveReference>().target, QVariant(2.5));
    EXPECT_EQ(again->carriedKeys()[1].second, QVariant(true));
}
