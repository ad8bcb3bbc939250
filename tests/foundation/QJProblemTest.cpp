#include "foundation/QJLog.h"
#include "foundation/QJProblem.h"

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

    EXPECT_EQ(problems.at(1).text, QStringLiteral("nodeWithSliceUid: No slice found"));
    EXPECT_EQ(problems.at(1).blockUid, QStringLiteral("org.example.gone"));
    EXPECT_EQ(problems.at(1).candidates, QStringList{QStringLiteral("org.example.here")});
    // The same problem twice is handed over once, where it was first reported.
    QJProblem::report("nodeWithSliceUid", missing);
    const QList<QJProblem> distinct = capture.distinct();
    ASSERT_EQ(distinct.size(), 3);
    EXPECT_EQ(distinct.at(1), problems.at(1));
}

} // namespace
