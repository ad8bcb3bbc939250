/*
 * Implements the plug-in page base. Each new object gets a fresh host page whose id comes from a
 * process-wide counter. Undo and change marking reach the document through a weak pointer, and the
 * text-view hooks are empty defaults.
 */
#include "host/RWTextViewPluginClient.h"

#include "host/RWDocument.h"
#include "host/RWPage.h"

#include <atomic>

namespace {

QString nextPageID()
{
    // Atomic, so objects built on different threads still get distinct ids; the first id is "1".
    static std::atomic<quint64> lastPageID{0};
    return QString::number(++lastPageID);
}

} // namespace

RWTextViewPluginClient::RWTextViewPluginClient()
    : m_hostPage(std::make_shared<RWPage>())
{
    m_hostPage->setPageID(nextPageID());
}

RWTextViewPluginClient::~RWTextViewPluginClient() = default;

std::shared_ptr<QJUndoManager> RWTextViewPluginClient::undoManager() const
{
    const auto owner = document();
    if (!owner)
        return nullptr;
    // Aliasing constructor: the pointer shares the document's ownership, so the undo manager stays
    // valid while it is held.
    return std::shared_ptr<QJUndoManager>(owner, &owner->undoManager());
}

QString RWTextViewPluginClient::uniqueID() const
{
    return m_hostPage ? m_hostPage->pageID() : QString();
}

void RWTextViewPluginClient::broadcastPluginChanged()
{
    // A document that is already gone is skipped.
    if (const auto owner = document())
        owner->markChanged();
}

void RWTextViewPluginClient::setStyledTextView(RWTextView *)
{
}

void RWTextViewPluginClient::textViewDidChangeSelection(RWTextView *)
{
}

void RWTextViewPluginClient::textView(RWTextView *, const QVariant &, const QRectF &, qsizetype)
{
}
