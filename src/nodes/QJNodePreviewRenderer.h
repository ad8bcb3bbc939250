#pragma once

#include <QString>

class QJNode;

// The editing preview of a node: its markup with the elements the editor hit
// tests, the filter that keeps media and scripts inert, the inner cache, and
// the coalesced live updates through the editor interface. The node's
// operations of the same names call these.
class QJNodePreviewRenderer
{
public:
    // Ids and classes.
    static QString mezElementId(const QJNode &node);
    static QString outerElementId(const QJNode &node);
    static QString innerElementClass(QJNode &node);
    static QString outClass(const QJNode &node);
    static uint viewMode(const QJNode &node);
    static bool isSelected(const QJNode &node);
    static bool isPicked(const QJNode &node);
    static QString mezClass(const QJNode &node);

    // Markup.
    static QString previewHTML(QJNode &node);
    static QString innerPreview(QJNode &node);
    static QString emptyPreview();

    // The preview filter.
    static QString stringByReplacingTag(const QString &tag, const QString &inString, const QString &withDummy);
    static QString stringByDisablingTag(const QString &tag, const QString &inString);
    static QString stringByDisablingAt(const QString &word, const QString &inString);
    static QString stringByFixingFormTag(const QString &tag, const QString &inString);
    static QString filterPreview(const QString &text);

    // Live updates.
    static void changeHoverState(QJNode &node, int state);
    static void setNeedsDisplay(QJNode &node);
    static void display(QJNode &node);
    static void refresh(QJNode &node);
    static void setInnerDisplayStyle(QJNode &node, const QString &property, const QString &to);
    static void setOuterDisplayStyle(QJNode &node, const QString &property, const QString &to);
    static void flushCaches(QJNode &node);
};
