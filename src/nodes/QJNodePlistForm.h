#pragma once

#include <QString>
#include <QVariantMap>

class QJNode;

// The block property-list form of a node: the dictionary a saved template holds
// for it (its block type, property values and the "default###" fields that
// differ from a fresh node, then its children), and the saved-template file
// that wraps the form of a tree.
class QJNodePlistForm
{
public:
    static QVariantMap dictionaryOf(const QJNode &node);
    // The saved-template wrapper as XML property-list text, or the error's text.
    static QString templateOf(const QJNode &node);
    // The same wrapper with "mutable" true on each node the editor may change
    // and each link property as its address: a page file holding it builds
    // the tree a drop of the block builds, so `cairns edit` can select its
    // blocks. A template block gives its items.
    static QString editableTemplateOf(const QJNode &node);
};
