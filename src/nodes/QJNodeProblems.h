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
    // A picture the page file names under the key, refused for the reason given.
    static void reportRefusedPicture(const QJNode &node, const QString &key, const QString &path,
                                     const QString &reason);
    // The picture of the key (a copy or a render) could not be written, so its
    // value is published empty.
    static void reportUnwrittenPicture(const QJNode &node, const QString &key);
    // A cloud address the value of the key reads (the key empty: the element's
    // own address, which the published page's runtime reads) cannot be had,
    // for the reason given.
    static void reportCloudRead(const QJNode &node, const QString &key, const QString &address, const QString &reason);
};
