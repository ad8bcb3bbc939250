#pragma once

#include <QString>
#include <QVariantMap>

#include <memory>

class QJMainViewController;
class QJNode;
class QMimeData;

// Blocks on the clipboard: copy puts the selected block's keyed archive and
// its image dictionary (stored name to file URL) under our own types; paste
// inserts a copy with fresh identities after the selection, or into the
// nearest free container, and copies the pictures into this page's store.
//
// Clipboard data is outside input: any program may put bytes under our types.
// Each type's data has a size cap, archives are read with the archiver's
// allow-list and limits, and an image entry is taken only when its name is a
// single file name and its source a local regular file that reads as a
// picture. Each refusal writes one log line and changes nothing.
class QJNodeClipboard
{
public:
    static constexpr qsizetype maximumNodeArchiveBytes = qsizetype(16) << 20;
    static constexpr qsizetype maximumImageDictionaryBytes = qsizetype(1) << 20;

    explicit QJNodeClipboard(QJMainViewController &controller);

    // The clipboard data for a block: both types.
    static std::unique_ptr<QMimeData> mimeDataForNode(const std::shared_ptr<QJNode> &node);

    // On the application's clipboard.
    void copy();
    void cut();
    void paste();
    // Pastes from the given data (the clipboard's, or a test's).
    void pasteData(const QMimeData *data);

private:
    // The image dictionary of the data: none when the type is absent, or
    // refused (logged) when it is too large or no dictionary.
    bool readImageDictionary(const QMimeData &data, QVariantMap *dictionary) const;
    // Adds each acceptable picture of the dictionary to this page's store.
    void addImages(const QVariantMap &dictionary) const;
    // Where a pasted block goes: the page root without a selection, else the
    // nearest free container around it; none (logged) when there is none.
    std::shared_ptr<QJNode> pasteTarget(const std::shared_ptr<QJNode> &selection) const;

    QJMainViewController &m_controller;
};
