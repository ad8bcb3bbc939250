/*
 * Feeds the keyed unarchiver malformed archives and checks that it never fails outright. Some
 * inputs are raw bytes laid out by hand or a valid archive with one byte changed. Others are built
 * through QJArchiveFixture with broken references, cycles, oversized nesting or mistyped keys. For
 * each, the unarchiver must say whether the archive itself is usable, mark the result lossy, count
 * at least one dropped value and write a log line. Whatever partial value comes back must
 * re-archive to less than 4 MiB. Further tests check what a cut-off result keeps, that the plist
 * validator refuses shared structures that would expand hugely, and that a key named twice takes
 * its last value.
 */
#include "support/QJArchiveFixture.h"

#include "foundation/QJBinaryPlistValidator.h"
#include "foundation/QJLog.h"
#include "foundation/QJOpaqueArchivedObject.h"

#include <gtest/gtest.h>

namespace {

using F = QJArchiveFixture;
// Class chains written as "$classes", most derived first.
const QStringList arrayChain{"NSArray", "NSObject"};
const QStringList dictionaryChain{"NSDictionary", "NSObject"};

// A small sound archive of a string and a 64-bit integer; the byte-level cases corrupt a copy of
// it.
QByteArray validArchive()
{
    return QJKeyedArchiver::archivedDataWithRootObject(QVariantList{QStringLiteral("a"), qint64(2)});
}

// A binary property list of one object, laid out by hand.
QByteArray singleObject(const QByteArray &object)
{
    // The binary plist layout: the "bplist00" header, the object, then a one-entry offset table
    // holding 8, the object's position right after the header.
    QByteArray bytes("bplist00");
    bytes.append(object);
    bytes.append(char(8));
    // The 32-byte trailer sets a one-byte offset size and a one-byte reference size, one object, a
    // top object of index 0, and an offset table that starts just past the object.
    QByteArray trailer(32, '\0');
    trailer[6] = 1;
    trailer[7] = 1;
    trailer[15] = 1;
    trailer[31] = char(8 + object.size());
    return bytes + trailer;
}

// fromEnd counts back from the end, so 1 is the last byte; values up to 32 land inside the
// trailer.
QByteArray withTrailerByte(int fromEnd, char value)
{
    QByteArray bytes = validArchive();
    bytes[bytes.size() - fromEnd] = value;
    return bytes;
}

// The builder fills a fresh fixture, and the bytes are written under the given "$archiver" name,
// so a case can name a different archiver.
QByteArray archiveOf(const std::function<void(F &)> &build, const QString &archiver = QStringLiteral("NSKeyedArchiver"))
{
    F f;
    build(f);
    return f.bytes(archiver);
}

// NS.objects lists that each hold the next one; the last is empty.
QByteArray nestedLists(int depth, bool doubled)
{
    // All entries are reserved first so that each list can point at the next before the next is
    // filled in.
    return archiveOf([depth, doubled](F &f) {
        std::vector<quint64> uids;
        for (int i = 0; i < depth; ++i)
            uids.push_back(f.reserveEntry());
        for (int i = 0; i < depth; ++i) {
            std::vector<quint64> members;
            if (i + 1 < depth)
                members = doubled ? std::vector<quint64>{uids[i + 1], uids[i + 1]} : std::vector<quint64>{uids[i + 1]};
            f.setEntry(uids[size_t(i)], f.object(arrayChain, {{"NS.objects", f.uids(members)}}));
        }
        f.setRoot(uids[0]);
    });
}

// One hostile input and what the unarchiver must make of it.
struct Hostile
{
    const char *name;
    QByteArray bytes;
    // Whether the archive itself is accepted (and only values inside refused).
    bool archiveValid;
};

} // namespace

// Every case must end lossy, with a drop counted and logged, whether or not the archive opens at
// all.
TEST(QJKeyedArchiveHostile, everyMalformedInputAnswersNoneOrPartWithALogLine)
{
    QJArchiveClassRegistry registry;
    QJTestShape::registerIn(registry);
    const QByteArray valid = validArchive();

    // A plain property list of 101 arrays nested by hand, with no keyed-archive structure, for the
    // plist nesting limit.
    QJBinaryPlistWriter deep;
    QJBinaryPlistWriter::Ref inner = deep.addArray({});
    for (int i = 0; i < 100; ++i)
        inner = deep.addArray({inner});

    const std::vector<Hostile> cases = {
        {"not a property list", QByteArray("hello, world; certainly not an archive"), false},
        {"XML", QByteArray("<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict/></plist>"), false},
        {"truncated", valid.left(valid.size() - 10), false},
        {"bad offset size", withTrailerByte(26, 0), false},
        {"bad reference size", withTrailerByte(25, 9), false},
        {"root index out of range", withTrailerByte(9, char(0x7F)), false},
        {"offset table out of range", withTrailerByte(2, char(0x7F)), false},
        {"offset out of range", singleObject(QByteArray("\x09", 1)).replace(9, 1, "\xFF"), false},
        {"huge declared count", singleObject(QByteArray::fromHex("AF1300000100000000000001")), false},
        {"property-list nesting", [&] { return deep.finish(inner); }(), false},
        {"wrong $archiver", archiveOf([](F &f) { f.setRoot(f.stringEntry("x")); }, "NSArchiver"), false},
        {"uid out of range", archiveOf([](F &f) { f.setRoot(999); }), true},
        {"$class names a string", archiveOf([](F &f) {
             // "$class" points at a string entry, not at a class description.
             f.setRoot(f.entry(f.dict({{"$class", f.uid(f.stringEntry("NSArray"))}})));
         }), true},
        {"non-string class chain", archiveOf([](F &f) {
             // "$classes" holds an integer where the chain's class names should be.
             const quint64 cls = f.entry(f.dict({{"$classname", f.w.addString("NSArray")},
                                                 {"$classes", f.w.addArray({f.w.addInt(1)})}}));
             f.setRoot(f.entry(f.dict({{"NS.objects", f.uids({})}, {"$class", f.uid(cls)}})));
         }), true},
        {"self reference", archiveOf([](F &f) {
             // The entry is reserved, then set to a list whose only member is the entry itself.
             const quint64 self = f.reserveEntry();
             f.setEntry(self, f.object(arrayChain, {{"NS.objects", f.uids({self})}}));
             f.setRoot(self);
         }), true},
        {"mutual reference", archiveOf([](F &f) {
             const quint64 a = f.reserveEntry();
             // b is written first and refers to a, which is still only reserved; a is then set to
             // refer back to b.
             const quint64 b = f.objectEntry(arrayChain, {{"NS.objects", f.uids({a})}});
             f.setEntry(a, f.object(arrayChain, {{"NS.objects", f.uids({b})}}));
             f.setRoot(a);
         }), true},
        {"depth over the limit", nestedLists(300, false), true},
        {"doubling chain of shared lists", nestedLists(60, true), true},
        {"non-string dictionary key", archiveOf([](F &f) {
             // The same integer entry serves as both the key and the value.
             const quint64 key = f.entry(f.w.addInt(1));
             f.setRoot(f.objectEntry(dictionaryChain, {{"NS.keys", f.uids({key})}, {"NS.objects", f.uids({key})}}));
         }), true},
        {"mismatched NS.keys and NS.objects", archiveOf([](F &f) {
             const quint64 key = f.stringEntry("k");
             // Two keys for one value, so the arrays cannot be paired up.
             f.setRoot(f.objectEntry(dictionaryChain, {{"NS.keys", f.uids({key, key})}, {"NS.objects", f.uids({key})}}));
         }), true},
        {"unaccepted registered class", archiveOf([](F &f) {
             // QJTestShape is in the registry, but the case name marks it as outside the accepted
             // set the loop passes.
             f.setRoot(f.objectEntry(QJTestShape::chain(), {{"sides", f.w.addInt(3)}}));
         }), true},
    };
    QJArchiveLimits limits;
    // The object-count limit is raised; every other limit keeps its default for the depth and
    // nesting cases.
    limits.maxObjects = 100000;
    const QJAcceptedClasses accepted = QJAcceptedClasses::propertyListValues();
    for (const Hostile &c : cases) {
        SCOPED_TRACE(c.name);
        QJLogCapture log;
        QJKeyedUnarchiver unarchiver(c.bytes, limits, registry);
        // archiveValid is false when the bytes cannot be opened as a keyed archive, and true when
        // only values inside are refused.
        EXPECT_EQ(unarchiver.isValid(), c.archiveValid);
        // Decoding is attempted even on an archive that did not open, and it must come back with a
        // value or an invalid QVariant.
        const QVariant value = unarchiver.decodeObject("root", accepted);
        EXPECT_TRUE(unarchiver.isLossy());
        EXPECT_GE(unarchiver.droppedCount(), 1);
        EXPECT_FALSE(log.lines().isEmpty());
        // Whatever part came back writes a bounded archive.
        EXPECT_LT(QJKeyedArchiver::archivedDataWithRootObject(value).size(), 4 * 1024 * 1024);
    }
}

TEST(QJKeyedArchiveHostile, partialResultsKeepWhatIsSound)
{
    QJLogCapture log;
    // Default limits, so the 300-level chain must be cut somewhere.
    QJKeyedUnarchiver deep(nestedLists(300, false));
    QVariant value = deep.decodeObject("root", QJAcceptedClasses::propertyListValues());
    int depth = 0;
    // Descends through the first members until it reaches a non-list or an empty list, counting
    // the levels.
    while (value.typeId() == QMetaType::QVariantList && !value.toList().isEmpty()) {
        value = value.toList().first();
        ++depth;
    }
    // The reference depth limit cuts the chain; everything above it is kept.
    EXPECT_EQ(depth, QJArchiveLimits().maxDepth - 1);

    F f;
    const quint64 key = f.entry(f.w.addInt(1));
    // A dictionary whose key is an integer, which a plain dictionary value cannot hold.
    f.setRoot(f.objectEntry(dictionaryChain, {{"NS.keys", f.uids({key})}, {"NS.objects", f.uids({key})}}));
    QJKeyedUnarchiver keyed(f.bytes());
    // With opaque objects allowed, the unusable dictionary is kept whole as an opaque object
    // rather than dropped.
    const auto kept = QJArchivedObject::fromVariant<QJOpaqueArchivedObject>(
        keyed.decodeObject("root", QJAcceptedClasses::propertyListValues().allowOpaque()));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->classChain(), dictionaryChain);
}

TEST(QJKeyedArchiveHostile, validatorRefusesExpandingSharingBeforeAnotherParserSeesIt)
{
    QJBinaryPlistWriter writer;
    // Each of 40 levels holds the one below twice, so a handful of objects in the file would
    // expand to 2^40 leaf strings.
    QJBinaryPlistWriter::Ref level = writer.addString(QStringLiteral("leaf"));
    for (int i = 0; i < 40; ++i)
        level = writer.addArray({level, level});
    QString error;
    // The validator reports the expansion from the bytes alone, and its error names it.
    EXPECT_FALSE(QJBinaryPlistValidator::check(writer.finish(level), &error));
    EXPECT_TRUE(error.contains(QLatin1String("expand")));
    EXPECT_TRUE(QJBinaryPlistValidator::check(validArchive()));
}

// "$class" named twice: the last one counts, whether it is sound or not; a
// key outside ASCII named twice is named too.
TEST(QJKeyedArchiveHostile, repeatedClassKeyCountsTheLastOne)
{
    QJArchiveClassRegistry registry;
    QJTestShape::registerIn(registry);
    // Both orders are tried, so the result follows the position of "$class" and not which value is
    // sound.
    for (const bool lastIsSound : {true, false}) {
        SCOPED_TRACE(lastIsSound ? "sound last" : "malformed last");
        QJArchiveFixture f;
        const F::Ref sound = f.uid(f.classEntry(QJTestShape::chain()));
        // An integer where a UID to a class entry is expected.
        const F::Ref malformed = f.w.addInt(7);
        // "côté" is repeated as well, to check that a non-ASCII key is named in the log.
        f.setRoot(f.entry(f.dict({{QStringLiteral("$class"), lastIsSound ? malformed : sound},
                                  {QStringLiteral("sides"), f.w.addInt(5)},
                                  {QStringLiteral("c\u00f4t\u00e9"), f.w.addInt(1)},
                                  {QStringLiteral("c\u00f4t\u00e9"), f.w.addInt(2)},
                                  {QStringLiteral("$class"), lastIsSound ? sound : malformed}})));
        QJLogCapture log;
        QJKeyedUnarchiver unarchiver(f.bytes(), QJArchiveLimits::documentDefaults(), registry);
        const auto shape = unarchiver.decodeObjectOfClass<QJTestShape>("root", QJTestShape::accepted());
        // A sound last "$class" gives a shape that still reads "sides"; a malformed last one
        // refuses the object even though a sound one came first.
        EXPECT_EQ(bool(shape), lastIsSound);
        if (lastIsSound) {
            EXPECT_EQ(shape->sides, 5);
            EXPECT_TRUE(log.contains(QString::fromUtf8("key \"c\u00f4t\u00e9\" appears twice")));
        } else {
            EXPECT_TRUE(log.contains(QStringLiteral("malformed \"$class\"")));
        }
    }
}

// An object that names one key twice reads the last value and says which key.
TEST(QJKeyedArchiveHostile, repeatedKeyReadsTheLastValueAndIsNamed)
{
    QJArchiveClassRegistry registry;
    QJTestShape::registerIn(registry);
    QJArchiveFixture f;
    // "sides" is written twice; 4 comes last.
    f.setRoot(f.objectEntry(QJTestShape::chain(), {{QStringLiteral("sides"), f.w.addInt(3)},
                                                   {QStringLiteral("name"), f.uid(f.stringEntry(QStringLiteral("tri")))},
                                                   {QStringLiteral("sides"), f.w.addInt(4)}}));
    QJLogCapture log;
    QJKeyedUnarchiver unarchiver(f.bytes(), QJArchiveLimits::documentDefaults(), registry);
    const auto shape = unarchiver.decodeObjectOfClass<QJTestShape>("root", QJTestShape::accepted());
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->name, QStringLiteral("tri"));
    EXPECT_EQ(shape->sides, 4);
    EXPECT_TRUE(log.contains(QStringLiteral("key \"sides\" appears twice")));
}
