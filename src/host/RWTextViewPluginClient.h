#pragma once

#include <QRectF>
#include <QString>
#include <QVariant>

#include <memory>

class QJUndoManager;
class RWDocument;
class RWPage;
class RWTextView;

// The host's base of a plug-in page object: its place in the host (document and
// page), its id, and the hooks through which the host's styled-text view
// reports to the page. The hooks do nothing here; page objects that edit text
// override them.
class RWTextViewPluginClient
{
public:
    // A new page object gets a host page of its own with a page id unique in
    // this process; the loader replaces both when it opens a saved page.
    RWTextViewPluginClient();
    virtual ~RWTextViewPluginClient();
    RWTextViewPluginClient(const RWTextViewPluginClient &) = delete;
    RWTextViewPluginClient &operator=(const RWTextViewPluginClient &) = delete;

    // The host document, or null; the page does not keep it alive.
    std::shared_ptr<RWDocument> document() const { return m_document.lock(); }
    void setDocument(const std::weak_ptr<RWDocument> &document) { m_document = document; }
    // The document's undo manager (sharing the document's lifetime), or null.
    std::shared_ptr<QJUndoManager> undoManager() const;

    // The host page's id; null without a host page.
    QString uniqueID() const;
    std::shared_ptr<RWPage> hostPage() const { return m_hostPage; }
    void setHostPage(const std::shared_ptr<RWPage> &page) { m_hostPage = page; }

    // Tells the host the page changed: the document is marked changed.
    void broadcastPluginChanged();

    virtual void setStyledTextView(RWTextView *textView);
    virtual void textViewDidChangeSelection(RWTextView *textView);
    virtual void textView(RWTextView *textView, const QVariant &clickedOnCell, const QRectF &inRect,
                          qsizetype atIndex);

private:
    std::weak_ptr<RWDocument> m_document;
    std::shared_ptr<RWPage> m_hostPage;
};
