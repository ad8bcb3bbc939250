#pragma once

#include <QString>

class QJSlice;

// A plain-text report of one block type, for people reading it on a terminal:
// identity, type, group, version and build, flags, icons, assets, templates by
// type and scope, and each property definition. "(none)" marks a value that is
// absent, apart from an empty text.
class QJBlockReport
{
public:
    // With `templateTexts`, each template's text is shown; else its size.
    static QString reportForSlice(const QJSlice &slice, bool templateTexts);
    // The same for a bundle folder, or a null QString with *error set when the
    // path is no existing folder.
    static QString reportForPath(const QString &path, bool templateTexts, QString *error);
    // Why the path is no block bundle folder (one with Contents/Info.plist):
    // missing, a file, a block library folder or another folder; null when it
    // is one.
    static QString bundleFolderProblem(const QString &path);
    // A short text for a property-list value: texts quoted, booleans YES/NO.
    static QString describeValue(const QVariant &value);
};
