#pragma once

#include <QString>

// The open state of each group by title, kept in the user default
// "CairnsGroups" (a dictionary from title to a boolean), so that it survives
// rebuilds, other lists showing a group of the same title, and restarts.
class QJGroupStates
{
public:
    // A missing dictionary or title reads as open.
    static bool isOpen(const QString &title);
    static void setOpen(const QString &title, bool open);

    static QString defaultsKey() { return QStringLiteral("CairnsGroups"); }
};
