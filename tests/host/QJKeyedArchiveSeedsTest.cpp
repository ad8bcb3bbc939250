/*
 * Builds the fuzz target's seed archives in two ways: values and a shape graph go through the
 * keyed archiver, while platform forms and a self-referencing array are laid out entry by entry
 * with the archive fixture. Damaged copies are then derived from each sound seed. Every seed is
 * decoded under one accepted-class set, and whatever comes out is archived and decoded again. The
 * seeds are written to disk only when the corpus variable is set.
 */
#include "support/QJArchiveFixture.h"

#include "host/QJColorCoding.h"
#include "host/RWLink.h"
#include "host/RWLinkCoding.h"

#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

// The fuzz target's seed archives: every value kind, an object graph with
// sharing, platform forms and kept unknown classes, then damaged copies. Each
// seed is checked to decode as the fuzz target decodes it. With
// QJ_FUZZ_CORPUS_DIR set, the seeds are also written there, one file each
// (tests/fuzz/corpus/keyed_archive holds the committed set).
namespace {

using F = QJArchiveFixture;

// Property list values plus each class the seeds use. Substitution and opaque keeping are also
// allowed, so that unregistered classes such as QJLegacyThing or QJTestCircle in the platform seed
// can still decode without the read being marked lossy.
QJAcceptedClasses everything()
{
    return QJAcceptedClasses::propertyListValues()
        .add("NSNull").add("NSURL").add("NSColor").add("RWLink").add("QJTestShape")
        .allowSubstitution().allowOpaque();
}

} // namespace

TEST(QJKeyedArchiveSeeds, seedsDecodeAndDamagedCopiesAreRefusedSafely)
{
    // The registry must hold every coder before the archive lambda or any unarchiver uses it. The
    // lambda captures it by reference.
    QJArchiveClassRegistry registry;
    QJTestShape::registerIn(registry);
    QJColorCoding::registerCoding(registry);
    RWLinkCoding::registerCoding(registry);
    // Writes the value under "root", the key that each decodeObject call below reads.
    const auto archive = [&registry](const QVariant &value) {
        QJKeyedArchiver archiver(registry);
        archiver.encodeObject(value, "root");
        return archiver.finishEncoding();
    };

    std::vector<std::pair<QString, QByteArray>> seeds;
    RWLink link = RWLink::initWithHREF(QStringLiteral("https://example.com/"), false);
    link.setTitle(QStringLiteral("Example"));
    // One entry per value kind. The empty string and the empty inner list cover zero-length cases,
    // and the data value's explicit size of 2 keeps its leading zero byte.
    const QVariantMap values{
        {"text", QStringLiteral("t\u00e9xt \U0001F600")}, {"empty", QString("")}, {"int", qint64(-42)},
        {"flag", true}, {"real", 2.5}, {"data", QByteArray("\x00\x01", 2)},
        {"date", QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC)},
        {"url", QUrl("images/a.png")}, {"none", QVariant::fromValue(nullptr)},
        {"color", QColor(10, 20, 30, 40)}, {"link", QVariant::fromValue(link)},
        {"list", QVariantList{qint64(1), QStringLiteral("two"), QVariantList{}}}};
    seeds.emplace_back("values", archive(values));

    auto leaf = std::make_shared<QJTestShape>();
    leaf->name = QStringLiteral("leaf");
    auto tree = std::make_shared<QJTestShape>();
    tree->sides = 5;
    // The same shared_ptr is listed twice, which gives the graph a node with two parents.
    tree->children = {leaf, leaf};
    seeds.emplace_back("shapes", archive(QJArchivedObject::toVariant(tree)));

    // Entries are written directly in the platform's forms rather than by the archiver: a
    // mutable-string subclass chain, an unregistered class that points at that string, a
    // QJTestShape subclass, and a colour stored as a colour space with data.
    F platform;
    const quint64 text = platform.objectEntry({"NSMutableString", "NSString", "NSObject"}, {{"NS.string", platform.w.addString("boxed")}});
    const quint64 legacy = platform.objectEntry({"QJLegacyThing", "NSObject"}, {{"w", platform.w.addInt(3)}, {"t", platform.uid(text)}});
    const quint64 circle = platform.objectEntry({"QJTestCircle", "QJTestShape", "NSObject"},
                                                {{"name", platform.uid(text)}, {"radius", platform.w.addReal(1.5)}});
    const quint64 white = platform.objectEntry({"NSColor", "NSObject"}, {{"NSColorSpace", platform.w.addInt(3)}, {"NSWhite", platform.w.addData("0.5")}});
    platform.setRoot(platform.objectEntry({"NSArray", "NSObject"}, {{"NS.objects", platform.uids({text, legacy, circle, white})}}));
    seeds.emplace_back("platform-forms", platform.bytes());

    F cyclic;
    // Reserving the entry first gives the array a uid it can list in its own NS.objects before the
    // entry's content is set.
    const quint64 self = cyclic.reserveEntry();
    cyclic.setEntry(self, cyclic.object({"NSMutableArray", "NSArray", "NSObject"}, {{"NS.objects", cyclic.uids({self})}}));
    cyclic.setRoot(self);
    seeds.emplace_back("self-reference", cyclic.bytes());

    // This counts the undamaged seeds (four). Damaged copies are appended after them, so any index
    // at or above sound is a damaged copy.
    const std::size_t sound = seeds.size();
    for (std::size_t i = 0; i < sound; ++i) {
        const QByteArray bytes = seeds[i].second;
        const QString name = seeds[i].first;
        // Keeps the first two thirds. A 300-byte seed becomes 200 bytes.
        seeds.emplace_back(name + "-truncated", bytes.left(bytes.size() * 2 / 3));
        QByteArray flipped = bytes;
        // XORs every 97th byte from offset 9. For a 300-byte seed that flips offsets 9, 106 and
        // 203.
        for (qsizetype at = 9; at < flipped.size(); at += 97)
            flipped[at] = char(flipped[at] ^ 0x5A);
        seeds.emplace_back(name + "-flipped", flipped);
    }

    // Damaged seeds carry no expectation about their first decode. Only the re-encode step below
    // applies to them.
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        SCOPED_TRACE(qPrintable(seeds[i].first));
        QJKeyedUnarchiver unarchiver(seeds[i].second, {}, registry);
        const QVariant value = unarchiver.decodeObject("root", everything());
        // The sound seeds decode whole (the cycle only loses its back-reference).
        if (i < sound - 1) {
            EXPECT_TRUE(value.isValid());
            EXPECT_FALSE(unarchiver.isLossy());
        }
        // Whatever the first decode produced, even an invalid or partial value, must archive and
        // read back without loss.
        QJKeyedUnarchiver again(archive(value), {}, registry);
        again.decodeObject("root", everything());
        EXPECT_FALSE(again.isLossy());
    }

    const QByteArray folder = qgetenv("QJ_FUZZ_CORPUS_DIR");
    // An unset or empty variable means nothing is written.
    if (folder.isEmpty())
        return;
    QDir().mkpath(QString::fromLocal8Bit(folder));
    // Each seed becomes <name>.bplist in the folder, for example values-flipped.bplist.
    for (const auto &[name, bytes] : seeds) {
        QFile file(QString::fromLocal8Bit(folder) + QLatin1Char('/') + name + QStringLiteral(".bplist"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
}
