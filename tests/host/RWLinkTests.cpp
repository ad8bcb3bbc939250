/*
 * Tests for the RWLink value type. A link made with initWithHREF answers its address as its name
 * until setName replaces it, starts with a null title and keeps the internal flag it was given; a
 * default link has a null href and a null name. Equality compares href, name, title and internal.
 * The type is registered with QMetaType, so a QVariant holding a link compares by value and is not
 * converted from a plain string.
 */
#include "host/RWLink.h"

#include <gtest/gtest.h>

#include <QVariant>

namespace {

TEST(RWLinkTest, MadeFromAnAddressIsNamedByItUntilANameIsSet)
{
    RWLink link = RWLink::initWithHREF("http://example.com/a", false);
    EXPECT_EQ(link.href(), "http://example.com/a");
    // No name was set, so name() answers the href.
    EXPECT_EQ(link.name(), "http://example.com/a");
    EXPECT_TRUE(link.title().isNull());
    EXPECT_FALSE(link.internal());

    link.setName("Example");
    link.setTitle("Home");
    EXPECT_EQ(link.name(), "Example");
    EXPECT_EQ(link.href(), "http://example.com/a");

    EXPECT_TRUE(RWLink::initWithHREF("page.html", true).internal());

    const RWLink empty;
    EXPECT_TRUE(empty.href().isNull());
    EXPECT_TRUE(empty.name().isNull());
    EXPECT_FALSE(empty.internal());
}

TEST(RWLinkTest, EqualityComparesEveryField)
{
    const RWLink base = RWLink::initWithHREF("a.html", false);
    EXPECT_EQ(base, RWLink::initWithHREF("a.html", false));

    // Each change starts from a fresh copy, so exactly one field differs in each comparison.
    RWLink other = base;
    other.setHref("b.html");
    EXPECT_NE(base, other);
    other = base;
    other.setName("n");
    EXPECT_NE(base, other);
    other = base;
    other.setTitle("t");
    EXPECT_NE(base, other);
    other = base;
    other.setInternal(true);
    EXPECT_NE(base, other);
}

TEST(RWLinkTest, TravelsAsAPropertyValue)
{
    RWLink link = RWLink::initWithHREF("x.html", true);
    link.setTitle("X");
    const QVariant value = QVariant::fromValue(link);
    EXPECT_EQ(value.metaType(), QMetaType::fromType<RWLink>());
    EXPECT_TRUE(value.canConvert<RWLink>());
    EXPECT_EQ(value.value<RWLink>(), link);
    // QVariant compares links by value, so property maps holding them compare too.
    EXPECT_EQ(value, QVariant::fromValue(link));
    EXPECT_NE(value, QVariant::fromValue(RWLink::initWithHREF("x.html", false)));
    // A string holding an address is not turned into a link.
    EXPECT_FALSE(QVariant(QString("x.html")).canConvert<RWLink>());
}

} // namespace
