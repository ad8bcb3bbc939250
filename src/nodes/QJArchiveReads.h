#pragma once

#include <QAnyStringView>
#include <QColor>
#include <QString>

#include <optional>

class QJKeyedUnarchiver;

// Typed reads of a node's archived keys, shared by every node class: a missing
// key, or a value of another kind, reads as absent, so the caller's default
// applies. Keys are passed as literals; no string is made per read.
class QJArchiveReads
{
public:
    static std::optional<QString> readString(QJKeyedUnarchiver &coder, QAnyStringView key);
    static std::optional<int> readInt(QJKeyedUnarchiver &coder, QAnyStringView key);
    static std::optional<bool> readBool(QJKeyedUnarchiver &coder, QAnyStringView key);
    static std::optional<double> readDouble(QJKeyedUnarchiver &coder, QAnyStringView key);
    // An archived colour; invalid when absent or not a colour.
    static QColor readColour(QJKeyedUnarchiver &coder, QAnyStringView key);
};
