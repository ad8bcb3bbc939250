/*
 * Checks that a QJContainerDescription converts to the flat QJContainerData form with toData and
 * comes back intact through fromData, and that fromData refuses data it cannot use. container()
 * builds a description with two files, one of them with a non-ASCII name. expectEqual compares two
 * descriptions field by field and recurses through their subsandwiches. The first test round-trips
 * a nested page with a binary filling. The second hands fromData bad file names, a null
 * sub-container, a missing filling and too deep a chain, and expects each to fail.
 */
#include "document/QJContainerDescription.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

QJContainerDescription container(const QString &name, const QByteArray &filling)
{
    QJContainerDescription description;
    description.name = name;
    description.type = QStringLiteral("QJCairnsKitPage");
    description.filling = filling;
    description.files.insert(QStringLiteral("log.txt"), QStringLiteral("/documents/Site.cairnssite/pages/1/files/log.txt"));
    description.files.insert(QStringLiteral("Bäume.png"), QStringLiteral("/documents/Bäume/pages/1/files/Bäume.png"));
    return description;
}

void expectEqual(const QJContainerDescription &read, const QJContainerDescription &written)
{
    EXPECT_EQ(read.name, written.name);
    EXPECT_EQ(read.type, written.type);
    EXPECT_EQ(read.filling, written.filling);
    EXPECT_EQ(read.files, written.files);
    // The ASSERT stops the test on a size mismatch, so the loop below never indexes past either
    // vector.
    ASSERT_EQ(read.subsandwiches.size(), written.subsandwiches.size());
    for (size_t i = 0; i < read.subsandwiches.size(); ++i)
        expectEqual(read.subsandwiches[i], written.subsandwiches[i]);
}

// A filling is binary: NUL and high bytes cross as they are, by length.
TEST(ContainerDescription, CrossesTheBoundaryByteForByte)
{
    // The length 17 keeps the embedded NULs: "bplist00" is 8 bytes, the two NULs make 10, the two
    // high bytes 12, " end" 16, and the literal's own terminator 17.
    QJContainerDescription page = container(QString(), QByteArray("bplist00\0\0\xff\x80 end", 17));
    QJContainerDescription sub = container(QStringLiteral("part"), QByteArray("\0", 1));
    sub.subsandwiches.push_back(container(QStringLiteral("inner"), QByteArray("")));
    page.subsandwiches.push_back(sub);

    const std::unique_ptr<QJOwnedContainerData> data = page.toData();
    // An empty QString name comes across as a null name pointer.
    EXPECT_EQ(data->name, nullptr);
    EXPECT_EQ(data->fillingSize, 17u);
    EXPECT_EQ(std::memcmp(data->filling, page.filling.constData(), 17), 0);
    QJContainerDescription read;
    QString error;
    ASSERT_TRUE(QJContainerDescription::fromData(*data, &read, &error)) << error.toStdString();
    expectEqual(read, page);
}

TEST(ContainerDescription, UnusableDataIsRefused)
{
    const char *const badNames[] = {"..", "a/b", ""};
    const char *const paths[] = {"/x", "/x", "/x"};
    QJContainerData files{nullptr, "page", "", 0, badNames, paths, 1, nullptr, 0};
    for (size_t i = 0; i < 3; ++i) {
        // Each pass points the one-entry file list at the next bad name, so "..", a name with a
        // slash and an empty name are each tried alone.
        files.fileNames = badNames + i;
        files.filePaths = paths + i;
        QJContainerDescription read;
        QString error;
        EXPECT_FALSE(QJContainerDescription::fromData(files, &read, &error)) << badNames[i];
        EXPECT_TRUE(error.contains(QStringLiteral("no plain file name"))) << error.toStdString();
    }

    const QJContainerData *const missing[] = {nullptr};
    const QJContainerData nullSub{nullptr, "page", "", 0, nullptr, nullptr, 0, missing, 1};
    QJContainerDescription read;
    QString error;
    EXPECT_FALSE(QJContainerDescription::fromData(nullSub, &read, &error));

    // A null filling pointer is refused even with size 0, unlike the empty "" filling used above.
    const QJContainerData noFilling{nullptr, "page", nullptr, 0, nullptr, nullptr, 0, nullptr, 0};
    EXPECT_FALSE(QJContainerDescription::fromData(noFilling, &read, &error));

    // Each level names the next: one more than the limit allows is refused.
    std::vector<QJContainerData> levels(QJContainerDescription::maximumNesting + 2,
                                        QJContainerData{"sub", "part", "", 0, nullptr, nullptr, 0, nullptr, 0});
    // Each level's subsandwiches points at its own slot in next. The last level gets no slot, so
    // the chain ends there.
    std::vector<const QJContainerData *> next(levels.size());
    for (size_t i = 0; i + 1 < levels.size(); ++i) {
        next[i] = &levels[i + 1];
        levels[i].subsandwiches = &next[i];
        levels[i].subsandwichCount = 1;
    }
    EXPECT_FALSE(QJContainerDescription::fromData(levels.front(), &read, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("nest deeper"))) << error.toStdString();
}

} // namespace
