/*
 * Tests for QJOrderedDictionary as both a keyed container and a property list value. The first
 * test checks that re-inserting a key keeps the key's first position but takes the new value. The
 * second writes a dictionary nested in lists and plain maps in both formats. The third checks that
 * one bad value or key makes the whole write fail with an error.
 */
#include "foundation/QJOrderedDictionary.h"
#include "foundation/QJPropertyList.h"
#include "support/QJPlistKeys.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

TEST(QJOrderedDictionary, KeepsTheFirstPlaceOfAKey)
{
    QJOrderedDictionary dictionary;
    dictionary.insert(u"b"_s, 1);
    dictionary.insert(u"a"_s, 2);
    // Re-inserting "b" replaces its value but keeps its first place, so the first entry is ("b",
    // 3), not ("b", 1).
    dictionary.insert(u"b"_s, 3);
    EXPECT_EQ(dictionary.keys(), (QStringList{u"b"_s, u"a"_s}));
    EXPECT_EQ(dictionary.entries().first().second, QVariant(3));
}

// Nested ordered dictionaries, inside lists and plain maps, are written in their
// own order in both formats and read back as the same values.
TEST(QJOrderedDictionary, PropertyListsWriteItsOrder)
{
    QJOrderedDictionary inner;
    inner.insert(u"zeta"_s, true);
    inner.insert(u"alpha"_s, 2.5);
    QJOrderedDictionary outer;
    outer.insert(u"type"_s, u"t"_s);
    outer.insert(u"list"_s, QVariantList{QVariant::fromValue(inner)});
    outer.insert(u"map"_s, QVariantMap{{u"y"_s, 1}, {u"x"_s, QVariant::fromValue(inner)}});
    outer.insert(u"b"_s, 7);

    const QByteArray xml = QJPropertyList::write(QVariant::fromValue(outer), QJPropertyList::Format::Xml);
    // The plain QVariantMap under "map" comes out sorted (x before its own insertion-earlier y),
    // while every ordered dictionary keeps insertion order (zeta before alpha).
    EXPECT_EQ(xmlPlistKeys(QString::fromUtf8(xml)), (QStringList{u"type"_s, u"list"_s, u"zeta"_s, u"alpha"_s, u"map"_s, u"x"_s,
                                             u"zeta"_s, u"alpha"_s, u"y"_s, u"b"_s}))
        << xml.toStdString();

    // Reading gives plain maps, not ordered dictionaries, so the expected value is built from
    // QVariantMaps and compared by content.
    const QVariantMap plainInner{{u"zeta"_s, true}, {u"alpha"_s, 2.5}};
    const QVariantMap expected{{u"type"_s, u"t"_s},
                               {u"list"_s, QVariantList{plainInner}},
                               {u"map"_s, QVariantMap{{u"y"_s, 1}, {u"x"_s, plainInner}}},
                               {u"b"_s, 7}};
    for (const auto format : {QJPropertyList::Format::Xml, QJPropertyList::Format::Binary}) {
        QString error;
        EXPECT_EQ(QJPropertyList::read(QJPropertyList::write(QVariant::fromValue(outer), format), &error), expected)
            << error.toStdString();
    }
}

TEST(QJOrderedDictionary, UnwritableEntriesAreRefused)
{
    QJOrderedDictionary dictionary;
    dictionary.insert(u"ok"_s, 1);
    // A single invalid value fails the whole write: no partial bytes come back, only an error.
    dictionary.insert(u"bad"_s, QVariant());
    QString error;
    EXPECT_TRUE(QJPropertyList::write(QVariant::fromValue(dictionary), QJPropertyList::Format::Xml, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());

    QJOrderedDictionary badKey;
    // The key itself holds U+0000, so this checks keys separately from values, here in the binary
    // format.
    badKey.insert(u"a\u0000b"_s, 1);
    error.clear();
    EXPECT_TRUE(QJPropertyList::write(QVariant::fromValue(badKey), QJPropertyList::Format::Binary, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}
