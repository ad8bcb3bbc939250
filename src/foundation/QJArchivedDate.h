#pragma once

#include <QMetaType>

// A date as the platform's archives hold it: seconds from 2001-01-01 UTC, a
// double. A QDateTime keeps whole milliseconds only, so an archived date whose
// seconds no QDateTime gives back exactly is read in this form, and written
// back bit for bit by a rewrite; it converts to a QDateTime (to the
// millisecond) where one is asked for.
struct QJArchivedDate
{
    double referenceSeconds = 0;

    friend bool operator==(const QJArchivedDate &a, const QJArchivedDate &b)
    {
        return a.referenceSeconds == b.referenceSeconds;
    }
};
Q_DECLARE_METATYPE(QJArchivedDate)
