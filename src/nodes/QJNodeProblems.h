#pragma once

#include <QVariantMap>

class QJNode;

// The problems a page's author must hear of although the node goes on: parts of
// a page file that the block ignores, a picture left out. Each is reported as
// a QJProblem.
class QJNodeProblems
{
public:
    // Each key of a block's property-list dictionary that names none of the
    // block's properties (fields, given with "###", are the field setter's).
    static void reportUndefinedKeys(const QJNode &node, const QVariantMap &dictionary);
    // The child at the position got no token from the node's template, so it
    // is not rendered.
    static void reportChildWithoutPlace(const QJNode &node, qsizetype position);
    // A value a field or key path refused (the value described); for a name no
    // field has, the settable fields are the names it may have meant.
    static void reportRefusedValue(const QJNode &node, const QString &value, const QString &keyPath);
    // A value the property under the key cannot take (described as the page
    // file gives it), and what the property takes; its default stays.
    static void reportUnfitValue(const QJNode &node, const QString &key, const QString &value,
                                 const QString &expected);
    // A picture the page file names under the key, refused for the reason given.
    static void reportRefusedPicture(const QJNode &node, const QString &key, const QString &path,
                                     const QString &reason);
};
