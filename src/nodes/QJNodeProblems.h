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
    // A value a field or key path refused (the value described), or a name no
    // field has (with the settable fields as the names it may have meant).
    // The key is named as the page file wrote it while a KeyAsWritten is
    // alive on the thread, else by its key path.
    static void reportRefusedValue(const QJNode &node, const QString &value, const QString &keyPath);

    // The key of a page file's entry being set, as its author wrote it
    // ("default###fontSize"), for the problems its setting reports.
    class KeyAsWritten
    {
    public:
        explicit KeyAsWritten(const QString &key);
        ~KeyAsWritten();
        KeyAsWritten(const KeyAsWritten &) = delete;
        KeyAsWritten &operator=(const KeyAsWritten &) = delete;

    private:
        const QString *m_previous;
    };
    // A value the property under the key cannot take (described as the page
    // file gives it), and what the property takes; its default stays.
    static void reportUnfitValue(const QJNode &node, const QString &key, const QString &value,
                                 const QString &expected);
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
