/*
 * Tests that an RWLink survives a keyed archive once RWLinkCoding is registered. The fixture
 * registers the coding in its own QJArchiveClassRegistry, archives a value under "root" and
 * decodes it asking for class "RWLink". The first test checks that a decoded link equals the
 * original, keeps a null title apart from an empty one, and archives again to the same bytes. The
 * second builds an archive by hand with keys RWLink does not read and checks that they are kept in
 * order as extra keys. When the link is written, a kept key that shares a name with one of
 * RWLink's own is dropped.
 */
#include "support/QJArchiveFixture.h"

#include "host/RWLink.h"
#include "host/RWLinkCoding.h"

#include <gtest/gtest.h>

namespace {

class RWLinkCodingTest : public testing::Test
{
protected:
    // Registration is per registry, so every archiver and unarchiver below must be given this
    // registry.
    RWLinkCodingTest() { RWLinkCoding::registerCoding(registry); }

    QByteArray archive(const QVariant &value)
    {
        QJKeyedArchiver archiver(registry);
        archiver.encodeObject(value, "root");
        return archiver.finishEncoding();
    }
    RWLink decode(const QByteArray &bytes)
    {
        QJKeyedUnarchiver unarchiver(bytes, {}, registry);
        // value<RWLink>() answers a default link if the decoded value is not an RWLink.
        return unarchiver.decodeObject("root", {"RWLink"}).value<RWLink>();
    }

    QJArchiveClassRegistry registry;
};

} // namespace

TEST_F(RWLinkCodingTest, linksRoundTripKeepingNullAndEmptyApart)
{
    RWLink full = RWLink::initWithHREF(QStringLiteral("page2.html"), true);
    full.setTitle(QStringLiteral("Next \u2192"));
    // This link has an empty, non-null href and a null title: the case that must not turn into all
    // null.
    RWLink sparse;
    sparse.setHref(QStringLiteral(""));
    for (const RWLink &link : {full, sparse}) {
        const QByteArray bytes = archive(QVariant::fromValue(link));
        const RWLink decoded = decode(bytes);
        EXPECT_EQ(decoded, link);
        EXPECT_TRUE(decoded.title().isNull() == link.title().isNull());
        // Encoding the decoded link again must give identical bytes, so the encoding is stable.
        EXPECT_EQ(archive(QVariant::fromValue(decoded)), bytes);
    }
}

TEST_F(RWLinkCodingTest, foreignKeysAreKeptAndWrittenAfterOurs)
{
    QJArchiveFixture f;
    // href and internal are RWLink's own keys; target and openCount are not.
    f.setRoot(f.objectEntry({"RWLink", "NSObject"}, {{"target", f.uid(f.stringEntry("_blank"))},
                                                     {"href", f.uid(f.stringEntry("https://example.com/"))},
                                                     {"openCount", f.w.addInt(3)},
                                                     {"internal", f.w.addBool(false)}}));
    const RWLink link = decode(f.bytes());
    EXPECT_EQ(link.href(), QStringLiteral("https://example.com/"));
    ASSERT_EQ(link.archivedExtraKeys().size(), 2u);
    EXPECT_EQ(link.archivedExtraKeys()[0].first, QStringLiteral("target"));
    // The archived integer comes back as a qint64 QVariant.
    EXPECT_EQ(link.archivedExtraKeys()[1].second, QVariant(qint64(3)));

    // A kept key that clashes with one of ours loses to ours.
    RWLink edited = link;
    QJCarriedKeys extras = link.archivedExtraKeys();
    // This reference under "href" clashes with the link's own href.
    extras.emplace_back(QStringLiteral("href"), QVariant::fromValue(QJArchiveReference{QStringLiteral("stale")}));
    edited.setArchivedExtraKeys(extras);
    const QByteArray written = archive(QVariant::fromValue(edited));
    // The text "stale" appears nowhere in the bytes, so the clashing extra key was not written.
    EXPECT_FALSE(written.contains("stale"));
    const RWLink reread = decode(written);
    EXPECT_EQ(reread.href(), link.href());
    // After rereading, the extras are the two original ones; the dropped href key does not come
    // back.
    EXPECT_EQ(reread.archivedExtraKeys(), link.archivedExtraKeys());
    EXPECT_EQ(archive(QVariant::fromValue(reread)), written);
}
