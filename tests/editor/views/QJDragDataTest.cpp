/*
 * Checks the drag-data readers against Qt mime data. An archived string comes back unchanged under
 * its own type and is absent under any other. Ill-formed, wrongly typed or oversize archives are
 * refused, and each refusal writes a log line naming dragData. File URLs are filtered down to
 * local paths, and a JSON object is read from the JSON type in preference to the plain text. Each
 * case builds its own QMimeData, so a type set by one case cannot leak into the next.
 */
#include "editor/views/QJDragData.h"

#include "editor/QJPasteboardTypes.h"
#include "foundation/QJKeyedArchiver.h"
#include "foundation/QJLog.h"

#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

namespace T = QJPasteboardTypes;

TEST(QJDragData, ArchivedStringsRoundTripAndHostileItemsAreRefusedWithALogLine)
{
    QMimeData data;
    data.setData(T::CairnsNodeUidType, QJDragData::archivedDataWithString(QStringLiteral("uid-1")));
    EXPECT_EQ(QJDragData::archivedString(data, T::CairnsNodeUidType), QStringLiteral("uid-1"));
    // A type the data does not carry gives a result that tests false, just as a refused archive
    // does.
    EXPECT_FALSE(QJDragData::archivedString(data, T::QJCairnsSliceDragType));

    // The oversize entry is a string of exactly maxArchivedStringBytes characters, so the reader
    // already refuses that length.
    const struct
    {
        const char *what;
        QByteArray bytes;
    } hostile[] = {
        {"garbage", QByteArray("bplist00garbage")},
        {"empty", QByteArray()},
        {"a number", QJKeyedArchiver::archivedDataWithRootObject(42)},
        {"a list", QJKeyedArchiver::archivedDataWithRootObject(QVariantList{"a", "b"})},
        {"oversize", QJDragData::archivedDataWithString(QString(QJDragData::maxArchivedStringBytes, QLatin1Char('x')))},
    };
    // Every hostile payload sits under the slice type, and a fresh log capture per item means the
    // at-least-one count belongs to that item alone.
    for (const auto &item : hostile) {
        QJLogCapture log;
        QMimeData bad;
        bad.setData(T::QJCairnsSliceDragType, item.bytes);
        EXPECT_FALSE(QJDragData::archivedString(bad, T::QJCairnsSliceDragType)) << item.what;
        EXPECT_GE(log.lines().filter("dragData").size(), 1) << item.what;
    }
}

TEST(QJDragData, FilesAreLocalPathsOnly)
{
    QMimeData data;
    // Only the two file URLs come back, in their given order, with the space in the second path
    // unescaped.
    data.setUrls({QUrl::fromLocalFile("/tmp/a.png"), QUrl("https://example.org/b.png"), QUrl::fromLocalFile("/tmp/c d.jpg")});
    EXPECT_EQ(QJDragData::filePaths(data), QStringList({"/tmp/a.png", "/tmp/c d.jpg"}));
}

TEST(QJDragData, JSONComesFromTheJSONTypeElseThePlainString)
{
    QMimeData data;
    data.setText(R"({"cairn": {"id": "plain"}})");
    EXPECT_EQ(QJDragData::jsonObject(data)->value("cairn").toObject().value("id"), "plain");
    // Once the JSON type is set as well, it wins over the plain text set before it.
    data.setData(T::JSONType, R"({"cairn": {"id": "json"}})");
    EXPECT_EQ(QJDragData::jsonObject(data)->value("cairn").toObject().value("id"), "json");

    // An array or a bare string parses as JSON but is still refused, just like non-JSON and empty
    // text.
    for (const char *text : {"[1, 2]", "not json", "\"text\"", ""}) {
        QMimeData other;
        other.setText(text);
        EXPECT_FALSE(QJDragData::jsonObject(other)) << text;
    }
    QMimeData huge;
    // The inner string alone is maxJSONBytes characters, so the whole text with braces and key
    // exceeds the limit. Exactly one dragData line is logged, whereas the four refusals above are
    // checked only for their result.
    huge.setText(QStringLiteral("{\"a\": \"%1\"}").arg(QString(QJDragData::maxJSONBytes, QLatin1Char('x'))));
    QJLogCapture log;
    EXPECT_FALSE(QJDragData::jsonObject(huge));
    EXPECT_EQ(log.lines().filter("dragData").size(), 1);
}

} // namespace
