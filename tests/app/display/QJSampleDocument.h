#pragma once

#include "QJEditDisplayLoader.h"
#include "document/QJSiteDocument.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The sample site made into a document in the folder, as a user would.
inline QString sampleDocument(const QTemporaryDir &folder)
{
    const QString path = folder.filePath(QStringLiteral("sample.cairnssite"));
    QProcess cairns;
    cairns.start(QStringLiteral(CAIRNS_BINARY_DIR "/bin/cairns"),
                 {QStringLiteral("site"), QStringLiteral("new"), path, QStringLiteral("--from"),
                  qEnvironmentVariable("CAIRNS_SOURCE_DIR") + QStringLiteral("/examples/site")});
    EXPECT_TRUE(cairns.waitForFinished(60000));
    EXPECT_EQ(cairns.exitCode(), 0) << cairns.readAllStandardError().toStdString();
    return path;
}

// A test on the sample document, made and opened before it starts.
class QJSampleDocumentTest : public testing::Test
{
protected:
    void SetUp() override
    {
        path = sampleDocument(folder);
        ASSERT_TRUE(document.resolve());
        ASSERT_TRUE(document.open(path)) << document.errorString().toStdString();
    }

    QTemporaryDir folder;
    QString path;
    QJSiteDocument document{editDisplayLoader()};
};
