#include "foundation/QJLog.h"
#include "foundation/QJProblem.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

// A capture keeps the reported problems and every other log line, in order; a
// problem's own log line is not counted a second time, and a line logged after
// it with the same text is.
TEST(QJProblem, ACaptureKeepsProblemsAndOtherLogLinesOnce)
{
    QJLogCapture log;
    QJProblemCapture capture;
    QJLog::log("before", QStringLiteral("a line"));
    QJProblem missing;
    missing.kind = QJProblem::Kind::MissingBlockType;
    missing.blockUid = QStringLiteral("org.example.gone");
    missing.candidates = {QStringLiteral("org.example.here")};
    missing.text = QStringLiteral("No slice found");
    QJProblem::report("nodeWithSliceUid", missing);
    QJLog::log("nodeWithSliceUid", QStringLiteral("No slice found"));

    EXPECT_EQ(log.lines(), (QStringList{"before: a line", "nodeWithSliceUid: No slice found",
                                        "nodeWithSliceUid: No slice found"}));
    const QList<QJProblem> problems = capture.problems();
    ASSERT_EQ(problems.size(), 3);
    EXPECT_EQ(problems.at(0).kind, QJProblem::Kind::Log);
    EXPECT_EQ(problems.at(0).text, QStringLiteral("before: a line"));
    EXPECT_EQ(problems.at(1).kind, QJProblem::Kind::MissingBlockType);
    EXPECT_EQ(problems.at(2).kind, QJProblem::Kind::Log);

    EXPECT_EQ(problems.at(1).toJson(),
              (QJsonObject{{"kind", "missingBlockType"},
                           {"text", "nodeWithSliceUid: No slice found"},
                           {"uid", "org.example.gone"},
                           {"candidates", QJsonArray{"org.example.here"}}}));
    // The same problem twice is handed over once.
    QJProblem::report("nodeWithSliceUid", missing);
    EXPECT_EQ(capture.distinctJson().size(), 3);
}

} // namespace
