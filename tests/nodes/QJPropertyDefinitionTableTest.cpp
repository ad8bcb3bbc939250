/*
 * Tests that a property definition table turns a list of definition dictionaries into rows, and
 * that QJPropertyDefinitionTable::of hands out one shared table for each list. The first test
 * reads rows, lookups, identifiers and defaults from one mixed list. The second checks that equal
 * or copied lists get the same table and that a changed list gets a new one. The last two build
 * two nodes from one fixture and check that each node's custom values and defaults stay on that
 * node while the table stays shared.
 */
#include "kit/QJPropertyDefinitionTable.h"
#include "host/RWLink.h"
#include "nodes/QJInstantiationFixtures.h"
#include "nodes/QJNode.h"

#include <QColor>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

using Kind = QJPropertyDefinition::Kind;

// The default key is added only when a valid value is given, so a row built without one has no
// default at all rather than an invalid one.
QVariantMap item(const QString &identifier, const QString &type, const QVariant &defaultValue = QVariant())
{
    QVariantMap entry{{u"id"_s, identifier}, {u"type"_s, type}};
    if (defaultValue.isValid())
        entry.insert(u"default"_s, defaultValue);
    return entry;
}

} // namespace

TEST(QJPropertyDefinitionTable, ReadsEachDictionaryInOrder)
{
    // Five entries, of which the plain string is expected to be dropped, giving four rows: the
    // divider has no id, "title" has no default, and "tint" appears twice with different defaults.
    const QVariantList items{item(u"tint"_s, u"color"_s, u"#336699"_s), u"not a definition"_s,
                             QVariantMap{{u"type"_s, u"divider"_s}}, item(u"title"_s, u"input"_s),
                             item(u"tint"_s, u"slider"_s, 3)};
    const QJPropertyDefinitionTable table(items);
    ASSERT_EQ(table.rows().size(), 4u);
    EXPECT_EQ(table.rows()[0].identifier, u"tint"_s);
    EXPECT_EQ(table.rows()[0].kind, Kind::Color);
    EXPECT_EQ(table.rows()[0].defaultValue, QVariant(u"#336699"_s));
    EXPECT_TRUE(table.rows()[1].identifier.isNull()) << "a definition without an id keeps its row";
    EXPECT_EQ(table.rows()[1].kind, Kind::Divider);
    EXPECT_FALSE(table.rows()[2].defaultValue.isValid());
    // rowFor answers a pointer into rows() for the first match, and null when no row has that id.
    EXPECT_EQ(table.rowFor(u"tint"_s), &table.rows()[0]) << "the first of two rows with one id";
    EXPECT_EQ(table.rowFor(u"missing"_s), nullptr);
    // The id-less divider is left out here, but the repeated "tint" is listed twice.
    EXPECT_EQ(table.definedIdentifiers(), QStringList({u"tint"_s, u"title"_s, u"tint"_s}));
    // Only rows with a valid default contribute, so "title" is absent; the later "tint" default 3
    // replaces the earlier "#336699".
    EXPECT_EQ(table.defaults(), (QVariantMap{{u"tint"_s, 3}})) << "the last default of a repeated id";
}

TEST(QJPropertyDefinitionTable, EachListHasItsOwnTableAndAChangedListANewOne)
{
    const QVariantList card{item(u"title"_s, u"input"_s, u"Title"_s), item(u"tint"_s, u"color"_s, u"#336699"_s)};
    const QVariantList gallery{item(u"title"_s, u"input"_s, u"Other"_s), item(u"picture"_s, u"image"_s)};

    // Asked for in turn, as a page of two block types builds its nodes.
    const auto cardTable = QJPropertyDefinitionTable::of(card);
    const auto galleryTable = QJPropertyDefinitionTable::of(gallery);
    // of returns a shared handle, so comparing handles checks that the same table object came back
    // rather than an equal one.
    EXPECT_EQ(QJPropertyDefinitionTable::of(card), cardTable) << "the shared copy is read once";
    const QVariantList copy = card;
    // An unchanged copy of the list still shares its data with card, so it is expected to map to
    // card's table.
    EXPECT_EQ(QJPropertyDefinitionTable::of(copy), cardTable);
    EXPECT_EQ(cardTable->rowFor(u"title"_s)->defaultValue, QVariant(u"Title"_s));
    EXPECT_EQ(galleryTable->rowFor(u"title"_s)->defaultValue, QVariant(u"Other"_s));
    EXPECT_EQ(galleryTable->rowFor(u"picture"_s)->type, u"image"_s);
    EXPECT_EQ(cardTable->rowFor(u"picture"_s), nullptr);

    // Changing a list makes a copy of its own, which is read anew.
    QVariantList changed = card;
    // Assigning to an element detaches changed from card, so the two lists no longer share data.
    changed[0] = item(u"title"_s, u"input"_s, u"Changed"_s);
    const auto changedTable = QJPropertyDefinitionTable::of(changed);
    EXPECT_NE(changedTable, cardTable);
    EXPECT_EQ(changedTable->rowFor(u"title"_s)->defaultValue, QVariant(u"Changed"_s));
    // Card's own table must keep its old default after the changed list was read.
    EXPECT_EQ(QJPropertyDefinitionTable::of(card)->rowFor(u"title"_s)->defaultValue, QVariant(u"Title"_s));

    // More lists than are kept: each still answers its own rows.
    QList<QVariantList> many;
    // Twenty one-row lists, each with default i, so a wrong or stale table would show up as a
    // wrong number.
    for (int i = 0; i < 20; ++i)
        many.append(QVariantList{item(u"n"_s, u"number"_s, i)});
    // The second round asks again after all the others, so any table that was dropped must be read
    // anew with the same answer.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < many.size(); ++i)
            EXPECT_EQ(QJPropertyDefinitionTable::of(many[i])->rowFor(u"n"_s)->defaultValue, QVariant(i));
    }
}

// The table is shared by every node of a type; the values made from it are not.
TEST(QJPropertyDefinitionTable, NodesOfOneTypeKeepTheirOwnValues)
{
    QJInstantiationFixtures fixtures;
    const auto first = QJNode::nodeWithSlice(QJInstantiationFixtures::fixture(u"All Kinds"_s));
    const auto second = QJNode::nodeWithSlice(QJInstantiationFixtures::fixture(u"All Kinds"_s));
    ASSERT_TRUE(first && second);
    // Only the first node gets its own title before both are populated; the second is expected to
    // get the type default "Kinds".
    first->setCustom({{u"title"_s, u"Mine"_s}});
    first->populateTemplate();
    second->populateTemplate();
    EXPECT_EQ(first->custom().value(u"title"_s), QVariant(u"Mine"_s));
    EXPECT_EQ(second->custom().value(u"title"_s), QVariant(u"Kinds"_s));

    // A value changed on one node after both were built stays on that node.
    first->setValueForKeyPath(QVariant(QColor(Qt::red)), u"custom.colour"_s);
    first->setValueForKeyPath(QVariant::fromValue(RWLink::initWithHREF(u"https://example.org/mine"_s, false)),
                              u"custom.more"_s);
    // Repopulating the second node must not pick up the colour or link set on the first; it shows
    // the fixture's own defaults.
    second->repopulateTemplate();
    EXPECT_EQ(second->custom().value(u"colour"_s).value<QColor>(), QColor(0x33, 0x66, 0x99));
    EXPECT_EQ(second->custom().value(u"more"_s).value<RWLink>().href(), u"https://example.org/more"_s);
    EXPECT_EQ(first->custom().value(u"colour"_s).value<QColor>(), QColor(Qt::red));
}

// Nodes of a type start from the type's one defaults map; a node's own change
// to its defaults stays with it.
TEST(QJPropertyDefinitionTable, NodesShareTheTypesDefaultsUntilOneChangesItsOwn)
{
    QJInstantiationFixtures fixtures;
    const auto first = QJNode::nodeWithSlice(QJInstantiationFixtures::fixture(u"All Kinds"_s));
    const auto second = QJNode::nodeWithSlice(QJInstantiationFixtures::fixture(u"All Kinds"_s));
    ASSERT_TRUE(first && second);
    first->populateTemplate();
    second->populateTemplate();
    // The defaults the type's table computes from the node's custom items, used as the reference
    // for both nodes.
    const QVariantMap typeDefaults = QJPropertyDefinitionTable::of(first->customItems())->defaults();
    ASSERT_FALSE(typeDefaults.isEmpty());
    // isSharedWith checks that the node holds the very same map data as the table, not an equal
    // copy.
    EXPECT_TRUE(first->defaults().isSharedWith(typeDefaults));
    EXPECT_TRUE(second->defaults().isSharedWith(typeDefaults));

    // Inserting into the copy detaches it from the shared map, so the type's defaults stay as they
    // were.
    QVariantMap own = first->defaults();
    own.insert(u"title"_s, u"Mine"_s);
    own.insert(u"extra"_s, 1);
    first->setDefaults(own);
    first->repopulateTemplate();
    second->repopulateTemplate();
    EXPECT_EQ(first->defaults().value(u"extra"_s), QVariant(1)) << "its own entries stay";
    // After repopulating, the defined "title" goes back to the type default while the undefined
    // "extra" is kept.
    EXPECT_EQ(first->defaults().value(u"title"_s), typeDefaults.value(u"title"_s)) << "the type's default again";
    EXPECT_EQ(second->defaults(), typeDefaults);
    EXPECT_FALSE(second->defaults().contains(u"extra"_s));
    // The first node's change must not have reached the table's shared defaults.
    EXPECT_EQ(QJPropertyDefinitionTable::of(first->customItems())->defaults(), typeDefaults);
}
