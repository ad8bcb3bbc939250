#pragma once

#include <QRectF>
#include <QVariant>

class RWTextView;
class RWTextViewPluginClient;

// What a text view reports to its delegate (the editing surface while a text
// element is edited in place): its plug-in, text and selection changes, clicks
// on attachments, and the end of each layout pass.
class RWTextViewDelegate
{
public:
    virtual ~RWTextViewDelegate() = default;

    virtual RWTextViewPluginClient *pluginForTextView(RWTextView *textView) = 0;
    virtual void textDidChange(RWTextView *textView) = 0;
    virtual void textViewDidChangeSelection(RWTextView *textView) = 0;
    // cell: the attachment's value.
    virtual void clickedOnCell(RWTextView *textView, const QVariant &cell, const QRectF &inRect, qsizetype atIndex) = 0;
    virtual void doubleClickedOnCell(RWTextView *textView, const QVariant &cell, const QRectF &inRect,
                                     qsizetype atIndex) = 0;
    virtual void layoutDidComplete(RWTextView *textView) = 0;
};
