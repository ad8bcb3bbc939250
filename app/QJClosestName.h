#pragma once

#include <QString>
#include <QStringList>

// The name a mistyped one was most likely meant as: an option, a command, a
// block uid, a property id. Letter case and an option's leading dashes are
// ignored; a candidate is near when at most about a third of the letters of
// the longer name need an edit.
class QJClosestName
{
public:
    // The nearest candidate, or a null QString when none is near.
    static QString closest(const QString &name, const QStringList &candidates);
    // ‘ (did you mean "x"?)’ for the nearest candidate, or nothing when none is near.
    static QString suggestion(const QString &name, const QStringList &candidates);

private:
    static qsizetype distance(const QString &from, const QString &to);
};
