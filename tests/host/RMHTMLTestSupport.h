#pragma once

#include "foundation/QJStyledText.h"
#include "host/RMHTML.h"

#include <QDir>

#include <gtest/gtest.h>

// The HTML of a styled text as a block's content exports it: paragraphs in
// "p", no picture folder, and the body put in place of "%content%".
inline QString exportBody(const QJStyledText &text)
{
    const RMHTMLExportResult result = RMHTML().exportAttributedString(
        text, QString(), QDir::tempPath(), QStringLiteral("p"), QStringLiteral("%content%"), QStringLiteral("content"),
        nullptr);
    EXPECT_TRUE(result.ok());
    return result.html;
}
