#pragma once

#include <QStringView>

// Exact searches for short needles ("%(", "%[if", "%slice%"): a plain scan for
// the first character with a compare there, where a general string search
// would hash every position. Template text and the counted replace-alls share
// it.
class QJLiteralSearch
{
public:
    // The first place at or after from where needle starts, or -1.
    static qsizetype indexOf(QStringView text, QStringView needle, qsizetype from = 0);
    // The last place at or before from where needle starts, or -1.
    static qsizetype lastIndexOf(QStringView text, QStringView needle, qsizetype from);
};
