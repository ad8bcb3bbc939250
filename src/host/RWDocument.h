#pragma once

#include "foundation/QJUndoManager.h"

#include <QString>

// The host document, as far as the system sees it: its undo manager, a key
// that stays the same for the document's life and no other document shares
// (the global property store files its values under it), and whether it holds
// unsaved changes.
class RWDocument
{
public:
    RWDocument();
    // A document that keeps its key across sessions (the host's document
    // UUID); a new key when the text is empty.
    explicit RWDocument(const QString &key);
    RWDocument(const RWDocument &) = delete;
    RWDocument &operator=(const RWDocument &) = delete;

    QJUndoManager &undoManager() { return m_undoManager; }
    QString key() const { return m_key; }

    bool isChanged() const { return m_changeCount > 0; }
    // How many changes were reported since the document was opened or saved.
    int changeCount() const { return m_changeCount; }
    void markChanged() { ++m_changeCount; }
    // After a save.
    void clearChanged() { m_changeCount = 0; }

private:
    QJUndoManager m_undoManager;
    const QString m_key;
    int m_changeCount = 0;
};
