#include "app/QJCairnsCommand.h"
#include "support/QJSameValue.h"

#include "foundation/QJArchivedDate.h"
#include "foundation/QJKeyedArchiver.h"
#include "foundation/QJKeyedUnarchiver.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Archives pass between the coder and a second implementation of the format
// (archive_peer, on GNUstep's Foundation) in both directions and through a
// relay, value by value. Both programs hold the same table of named values.
namespace {

QDateTime utc(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs);
}

QString units(std::initializer_list<char16_t> characters)
{
    QString text;
    for (const char16_t c : characters)
        text.append(QChar(c));
    return text;
}

// The table archive_peer.m holds, by the same names.
QVariantMap table()
{
    const QByteArray someBytes("\0\1\2\xFF\0", 5);
    const QVariantList shared{QStringLiteral("shared"), qint64(2)};
    const double referenceOffset = 978307200.0;
    const auto secondsFromReference = [&](double seconds) {
        return QDateTime::fromMSecsSinceEpoch(qint64((seconds + referenceOffset) * 1000.0), Qt::UTC);
    };
    return {
        {"string empty", QString(QLatin1String(""))},
        {"string ascii", QStringLiteral("plain text")},
        {"string latin", QStringLiteral("caf\u00e9 cr\u00e8me")},
        {"string cjk", QStringLiteral("\u6587\u5b57")},
        {"string astral", units({0xD834, 0xDD1E, u' ', 0xD83D, 0xDE00})},
        {"string nul", units({u'a', 0, u'b'})},
        {"string mutable", QStringLiteral("mutable")},
        {"int 0", qint64(0)},
        {"int -1", qint64(-1)},
        {"int8 min", qint64(-128)},
        {"int8 max", qint64(127)},
        {"uint8 max", qint64(255)},
        {"int16 min", qint64(-32768)},
        {"int16 max", qint64(32767)},
        {"uint16 max", qint64(65535)},
        {"int32 min", qint64(std::numeric_limits<qint32>::min())},
        {"int32 max", qint64(std::numeric_limits<qint32>::max())},
        {"uint32 max", qint64(std::numeric_limits<quint32>::max())},
        {"int64 min", std::numeric_limits<qint64>::min()},
        {"int64 max", std::numeric_limits<qint64>::max()},
        {"real 0.1", 0.1},
        {"real -0", -0.0},
        {"real max", std::numeric_limits<double>::max()},
        {"real smallest", std::numeric_limits<double>::denorm_min()},
        {"real +inf", std::numeric_limits<double>::infinity()},
        {"real -inf", -std::numeric_limits<double>::infinity()},
        {"float 1.5", 1.5},
        {"bool true", true},
        {"bool false", false},
        {"data empty", QByteArray("")},
        {"data bytes", someBytes},
        {"data mutable", someBytes},
        {"date fraction", utc("2024-02-29T12:34:56.789Z")},
        {"date before 2001", utc("1969-07-20T20:17:40.000Z")},
        {"date reference", secondsFromReference(0)},
        // Finer than a millisecond: kept in the archive's own form.
        {"date sub-millisecond", QVariant::fromValue(QJArchivedDate{1.0004})},
        // GNUstep's distant dates, a day after the platform's 0001-01-01 and 4001-01-01.
        {"date distant past", utc("0001-01-02T00:00:00.000Z")},
        {"date distant future", utc("4001-01-02T00:00:00.000Z")},
        {"list empty", QVariantList()},
        {"dictionary empty", QVariantMap()},
        {"nested",
         QVariantMap{{"list", QVariantList{qint64(1), QStringLiteral("two"), QVariantList{3.5, true}}},
                     {"map", QVariantMap{{"k", QByteArray("v")}}}}},
        {"shared", QVariantMap{{"first", shared}, {"second", shared}}},
        {"null", QVariant::fromValue(nullptr)},
        {"url web", QUrl(QStringLiteral("https://example.com/a/b?c=d#e"))},
        {"url file", QUrl(QStringLiteral("file:///tmp/my%20image.png"))},
        {"url relative", QUrl(QStringLiteral("images/photo%201.png"))},
        {"url with base", QUrl(QStringLiteral("https://example.com/dir/a.png"))},
        {"url mailto", QUrl(QStringLiteral("mailto:someone@example.com"))},
        {"url international", QUrl(QStringLiteral("https://example.com/caf%C3%A9?q=%E6%96%87"))},
    };
}

// Values the peer cannot hold, which go through our own reader only:
//   real nan               GNUstep writes a NaN as a corrupt real
//   string lone surrogate  GNUstep cannot keep one in a string
//   uint64 2^63, uint64 max  GNUstep refuses the sixteen-byte integer the
//                          platform stores them as ("Stored number too long")
//                          and itself writes them as eight-byte signed values
QVariantMap ourOnlyValues()
{
    return {{"real nan", std::numeric_limits<double>::quiet_NaN()},
            {"string lone surrogate", units({u'a', 0xD800, u'z', 0xDC00})},
            {"uint64 2^63", QVariant::fromValue(quint64(1) << 63)},
            {"uint64 max", QVariant::fromValue(std::numeric_limits<quint64>::max())}};
}

QJAcceptedClasses plainValues()
{
    return QJAcceptedClasses::propertyListValues().add(QStringLiteral("NSNull")).add(QStringLiteral("NSURL"));
}

CommandResult peer(const QStringList &arguments)
{
    return runCommand(QStringLiteral(QJ_ARCHIVE_PEER), arguments);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the peer found in an archive, by name: "ok" or what differs.
QMap<QString, QString> peerVerdicts(const QString &path)
{
    const CommandResult run = peer({QStringLiteral("check"), path});
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    QMap<QString, QString> verdicts;
    static const QRegularExpression line(QStringLiteral("^(.+?) (ok|missing|differs: .*)$"));
    for (const QString &text : run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const auto match = line.match(text);
        if (match.hasMatch())
            verdicts.insert(match.captured(1), match.captured(2));
    }
    return verdicts;
}

void expectPeerReadsTheTable(const QString &path)
{
    const QMap<QString, QString> verdicts = peerVerdicts(path);
    const QVariantMap expected = table();
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
        EXPECT_EQ(verdicts.value(it.key()), QStringLiteral("ok")) << it.key().toStdString();
}

void expectTable(const QVariantMap &read, const QVariantMap &expected)
{
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
        const QVariant value = read.value(it.key());
        EXPECT_TRUE(sameValue(value, it.value()))
            << it.key().toStdString() << ": read " << value.typeName() << " " << value.toString().toStdString();
    }
}

class QJArchivePeer : public ::testing::Test
{
protected:
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(QJArchivePeer, readsWhatTheCoderWrites)
{
    ASSERT_TRUE(writeFile(path("ours.archive"), QJKeyedArchiver::archivedDataWithRootObject(table())));
    expectPeerReadsTheTable(path("ours.archive"));

    // What the peer cannot hold still comes back whole to the coder.
    QVariantMap values = table();
    values.insert(ourOnlyValues());
    QJKeyedUnarchiver unarchiver(QJKeyedArchiver::archivedDataWithRootObject(values));
    expectTable(unarchiver.decodeObject("root", plainValues()).toMap(), values);
    EXPECT_FALSE(unarchiver.isLossy());
}

TEST_F(QJArchivePeer, coderReadsWhatThePeerWritesAndRelaysItBack)
{
    const CommandResult written = peer({QStringLiteral("write"), path("peer.archive")});
    ASSERT_EQ(written.exitCode, 0) << written.err.toStdString();
    QJKeyedUnarchiver unarchiver(readFile(path("peer.archive")));
    const QVariant read = unarchiver.decodeObject("root", plainValues());
    // The one value the coder cannot keep as written, a URL spelled otherwise
    // than it writes URLs ("url spelled"), is reported, never rewritten silently.
    EXPECT_EQ(unarchiver.droppedCount(), 1);
    EXPECT_EQ(read.toMap().value(QStringLiteral("url spelled")).toUrl(),
              QUrl(QStringLiteral("http://example.org/~user/")));
    expectTable(read.toMap(), table());

    // The relay: the peer's archive read and written again by the coder.
    QJKeyedArchiver archiver;
    archiver.encodeObject(read, "root");
    ASSERT_TRUE(writeFile(path("relayed.archive"), archiver.finishEncoding()));
    EXPECT_FALSE(archiver.isLossy());
    expectPeerReadsTheTable(path("relayed.archive"));
}

// A saved page's whole node archive, read by the peer, holds the nodes the
// program lists for it: the same kinds, numbers and depths in the same tree order.
TEST_F(QJArchivePeer, readsAPagesNodeArchiveFromASavedSite)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The program loads the framework with dlopen; see app_tests.
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    const QString source = QStringLiteral(QJ_TEST_SOURCE_DIR "/examples");
    for (const char *site : {"site", "text-site"}) {
        SCOPED_TRACE(site);
        const QString document = dir.filePath(QString::fromLatin1(site) + QStringLiteral(".cairnssite"));
        ASSERT_EQ(cairns({"site", "new", document, "--from", source + QLatin1Char('/') + QString::fromLatin1(site),
                          "--library", source},
                         environment)
                      .exitCode,
                  0);
        ASSERT_EQ(cairns({"site", "save", document}, environment).exitCode, 0);
        const CommandResult opened = cairns({"site", "open", document, "--tree"}, environment);
        ASSERT_EQ(opened.exitCode, 0) << opened.err.toStdString();

        // "Top(0)", "-Text(3)", "--Container(2) children:1", "block-uid(4) children:0 …"
        // Below the root each dash is one level deeper.
        static const QRegularExpression treeLine(QStringLiteral("^(-*)([^()\\s]+)\\((\\d*)\\)"));
        static const QRegularExpression pageLine(QStringLiteral("^page (\\S+) .* in (\\S+)$"));
        QMap<QString, QStringList> listed;
        QString folder;
        for (const QString &text : opened.out.split(QLatin1Char('\n'))) {
            if (const auto page = pageLine.match(text); page.hasMatch())
                folder = page.captured(2);
            else if (const auto node = treeLine.match(text); node.hasMatch() && !folder.isEmpty())
                listed[folder].append(QStringLiteral("%1 %2 %3")
                                          .arg(node.captured(2) == QLatin1String("Top") ? 0 : node.capturedLength(1) + 1)
                                          .arg(node.captured(2), node.captured(3)));
        }
        ASSERT_FALSE(listed.isEmpty());
        for (auto it = listed.constBegin(); it != listed.constEnd(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            const CommandResult read = peer({QStringLiteral("nodes"), document + QLatin1Char('/') + it.key()
                                                                          + QStringLiteral("/filling.plist")});
            ASSERT_EQ(read.exitCode, 0) << read.out.toStdString() << read.err.toStdString();
            // "depth class number block-type" per node; the listing names
            // element kinds by a short name and plain blocks by their type.
            static const QMap<QString, QString> kinds = {{"QJTopNode", "Top"},     {"QJNodeText", "Text"},
                                                         {"QJNodeContainer", "Container"}, {"QJNodeImage", "Image"},
                                                         {"QJNodeHTML", "HTML"},   {"QJNodeCloud", "Cloud"},
                                                         {"QJNodeCloudImage", "CloudImage"}};
            QStringList found;
            for (const QString &text : read.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                const QStringList fields = text.split(QLatin1Char(' '));
                ASSERT_EQ(fields.size(), 4) << text.toStdString();
                found.append(QStringLiteral("%1 %2 %3").arg(fields[0], kinds.value(fields[1], fields[3]), fields[2]));
            }
            EXPECT_EQ(found, it.value());
        }
    }
}
