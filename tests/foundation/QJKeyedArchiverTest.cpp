/*
 * Tests the archiver's handling of values it cannot write as given, of integers above the signed
 * 64-bit range and of nesting deeper than the reader accepts. Each case encodes with
 * QJKeyedArchiver, inspects the bytes with QJBinaryPlistReader or reads them back with
 * QJKeyedUnarchiver, and checks the isLossy flags on both sides. QJLogCapture collects the log
 * lines that go with a lossy write.
 */
#include "QJPlainValues.h"
#include "support/QJArchiveFixture.h"

#include "foundation/QJBinaryPlistReader.h"
#include "foundation/QJLog.h"

#include <QDateTime>
#include <QPoint>
#include <QUrl>

#include <gtest/gtest.h>

#include <limits>

namespace {

// How many references to "$null" the lists of the archive's objects hold: the
// platform refuses a whole archive that has one inside a collection.
int nullsInsideCollections(const QByteArray &archive)
{
    // Returns -1 when the bytes do not open, so a broken archive is told apart from one with no
    // nulls.
    QJBinaryPlistReader reader;
    if (!reader.open(archive, {}))
        return -1;
    int nulls = 0;
    // Only Array objects are scanned; an element counts when it is a UID whose value is 0.
    for (quint32 i = 0; i < reader.objectCount(); ++i) {
        if (reader.type(i) != QJBinaryPlistReader::Type::Array)
            continue;
        for (quint32 j = 0; j < reader.size(i); ++j) {
            const quint32 element = reader.arrayElement(i, j);
            nulls += reader.type(element) == QJBinaryPlistReader::Type::Uid && reader.uidValue(element) == 0;
        }
    }
    return nulls;
}

// Builds depth levels of single-element lists around an empty list: depth 1 is [] and depth 3 is
// [[[]]].
QVariant nestedLists(int depth)
{
    QVariant value = QVariantList();
    for (int i = 1; i < depth; ++i)
        value = QVariantList{value};
    return value;
}

// Follows the first element down while it is a list; [[[]]] gives 3 and an empty list counts as
// one level.
int listDepth(QVariant value)
{
    int depth = 0;
    while (value.typeId() == QMetaType::QVariantList) {
        ++depth;
        const QVariantList list = value.toList();
        value = list.isEmpty() ? QVariant() : list.first();
    }
    return depth;
}

} // namespace

// A value without a form the platform reads back is left out of a list or a
// dictionary (with a log line and the writer's lossy report), never written as
// a null there; an empty URL has a form, a URL with empty text.
TEST(QJKeyedArchiver, collectionsNeverHoldANull)
{
    const QVariant kept = QStringLiteral("kept");
    // A time in milliseconds far past what a reader holds, so it has no archive form.
    const QDateTime beyondAnyReader = QDateTime::fromMSecsSinceEpoch(qint64(1e17), Qt::UTC);
    struct Case
    {
        const char *name;
        QVariant member;
        // True when the member reads back with its own type; false when it must be dropped, logged
        // and reported as lossy.
        bool keptAsWritten;
    };
    const std::vector<Case> cases = {
        {"an empty URL", QUrl(QString()), true},
        {"the null object", QVariant::fromValue(nullptr), true},
        {"an invalid date", QDateTime(), false},
        {"a date beyond what a reader holds", beyondAnyReader, false},
        {"a null string", QString(), false},
        {"no value", QVariant(), false},
        {"a value without an archive form", QPoint(1, 2), false},
        {"no object", QJArchivedObject::toVariant(nullptr), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QJLogCapture log;
        QJKeyedArchiver archiver;
        // The same member goes into a map and a list, each beside a kept value, so dropping it
        // must leave the neighbour in place.
        archiver.encodeObject(QVariantMap{{QStringLiteral("u"), c.member}, {QStringLiteral("good"), kept}}, "map");
        archiver.encodeObject(QVariantList{c.member, kept}, "list");
        const QByteArray bytes = archiver.finishEncoding();
        EXPECT_EQ(nullsInsideCollections(bytes), 0);
        // Lossy is reported exactly when the member was dropped, and a log line appears only then.
        EXPECT_EQ(archiver.isLossy(), !c.keptAsWritten);
        EXPECT_EQ(log.lines().isEmpty(), c.keptAsWritten);

        QJKeyedUnarchiver unarchiver(bytes);
        const QVariantMap map = unarchiver.decodeObject("map", plainValues()).toMap();
        const QVariantList list = unarchiver.decodeObject("list", plainValues()).toList();
        EXPECT_FALSE(unarchiver.isLossy());
        EXPECT_EQ(map.value(QStringLiteral("good")), kept);
        EXPECT_EQ(list.last(), kept);
        EXPECT_EQ(map.contains(QStringLiteral("u")), c.keptAsWritten);
        // A dropped member leaves a one-element list whose last and only element is the kept
        // value.
        EXPECT_EQ(list.size(), c.keptAsWritten ? 2 : 1);
        if (c.keptAsWritten) {
            // A kept member must come back with its own meta type, not a converted one.
            EXPECT_EQ(map.value(QStringLiteral("u")).metaType(), c.member.metaType());
            EXPECT_EQ(list.first().metaType(), c.member.metaType());
        }
    }

    // Under a key of its own a value of none stays the archive's null, read as absent.
    QJKeyedArchiver archiver;
    // The empty QUrl here is not inside a collection, so it is stored as the archive's null under
    // its key.
    archiver.encodeObject(QUrl(), "url");
    archiver.encodeObject(beyondAnyReader, "date");
    QJKeyedUnarchiver unarchiver(archiver.finishEncoding());
    EXPECT_FALSE(unarchiver.containsValueForKey("url"));
    EXPECT_FALSE(unarchiver.containsValueForKey("date"));
    // Lossy is expected since at least the far date cannot be written.
    EXPECT_TRUE(archiver.isLossy());
}

TEST(QJKeyedArchiver, unsignedValuesAboveTheSignedRangeTakeSixteenBytes)
{
    // qint64 max still fits the signed form; the other three need the unsigned sixteen-byte form.
    const quint64 values[] = {quint64(std::numeric_limits<qint64>::max()), quint64(1) << 63, (quint64(1) << 63) + 5,
                              std::numeric_limits<quint64>::max()};
    for (const quint64 value : values) {
        SCOPED_TRACE(value);
        const QByteArray bytes = QJKeyedArchiver::archivedDataWithRootObject(QVariant::fromValue(value));
        QJBinaryPlistReader reader;
        ASSERT_TRUE(reader.open(bytes, {}));
        bool sixteen = false;
        // Looks for any integer object in the unsigned form; only values above qint64 max should
        // produce one.
        for (quint32 i = 0; i < reader.objectCount(); ++i)
            sixteen |= reader.type(i) == QJBinaryPlistReader::Type::Int
                       && reader.intForm(i) == QJBinaryPlistReader::IntForm::Unsigned;
        EXPECT_EQ(sixteen, value > quint64(std::numeric_limits<qint64>::max()));

        QJKeyedUnarchiver unarchiver(bytes);
        const QVariant back = unarchiver.decodeObject("root", plainValues());
        EXPECT_FALSE(unarchiver.isLossy());
        EXPECT_EQ(back.toULongLong(), value);
        // Reading and writing again must keep the sixteen-byte form and give the same bytes.
        EXPECT_EQ(QJKeyedArchiver::archivedDataWithRootObject(back), bytes);
    }
}

// The reader keeps the sixteen-byte forms that fit 64 bits and reports the rest.
TEST(QJKeyedArchiver, sixteenByteIntegersBeyondSixtyFourBitsReadAsLossy)
{
    // 2^63 + 5, which needs the unsigned form; its archive is the base each case edits.
    const quint64 marked = (quint64(1) << 63) + 5;
    const QByteArray unsignedForm = QJKeyedArchiver::archivedDataWithRootObject(QVariant::fromValue(marked));
    const QByteArray highHalf("\x14\0\0\0\0\0\0\0\0\x80", 10);
    // Finds a fixed byte pattern in that archive; each case replaces the eight bytes after its
    // first byte.
    const qsizetype at = unsignedForm.indexOf(highHalf);
    ASSERT_GE(at, 0);
    struct Case
    {
        const char *name;
        QByteArray high;
        QVariant expected;
    };
    const std::vector<Case> cases = {
        {"sign-extended negative", QByteArray(8, '\xFF'), QVariant(qint64(marked))},
        {"a bit above 64", QByteArray("\0\0\0\0\0\0\0\x01", 8), QVariant()},
        {"all ones above a positive low half", QByteArray(8, '\xFF'), QVariant()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = unsignedForm;
        bytes.replace(at + 1, 8, c.high);
        // Only the all-ones case with no expected value takes this path; it also rewrites the byte
        // at at + 9 so it differs from the sign-extended case, which has the same high bytes.
        if (!c.expected.isValid() && c.high == QByteArray(8, '\xFF'))
            bytes[at + 9] = '\x7F';
        QJLogCapture log;
        QJKeyedUnarchiver unarchiver(bytes);
        const QVariant back = unarchiver.decodeObject("root", plainValues());
        // Lossy exactly when nothing comes back.
        EXPECT_EQ(unarchiver.isLossy(), !c.expected.isValid());
        EXPECT_EQ(back, c.expected);
    }
}

// Nothing the writer makes is refused by the reader for its depth: what lies
// below the reader's limit is left out on writing.
TEST(QJKeyedArchiver, nestingStopsAtTheReadersDepth)
{
    // The writer is held to the same maximum depth the document reader uses.
    const int limit = QJArchiveLimits::documentDefaults().maxDepth;
    for (const int depth : {limit, limit + 1, limit + 40}) {
        SCOPED_TRACE(depth);
        QJLogCapture log;
        QJKeyedArchiver archiver;
        archiver.encodeObject(nestedLists(depth), "root");
        const QByteArray bytes = archiver.finishEncoding();
        // Only nesting deeper than the limit is cut, and cutting is reported as lossy.
        EXPECT_EQ(archiver.isLossy(), depth > limit);
        QJKeyedUnarchiver unarchiver(bytes);
        // Every depth tried reads back exactly limit levels deep, so limit + 40 is cut to limit
        // and the reader refuses none of it.
        EXPECT_EQ(listDepth(unarchiver.decodeObject("root", plainValues())), limit);
        EXPECT_FALSE(unarchiver.isLossy());
    }
}
