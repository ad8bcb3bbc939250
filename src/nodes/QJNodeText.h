#pragma once

#include "foundation/QJStyledText.h"
#include "nodes/QJCloudLink.h"
#include "nodes/QJNode.h"

#include <functional>
#include <mutex>
#include <optional>

class QJNodeTextEditView;
class RMHTML;
class RWPage;

// The styled text element: a leaf holding styled text that the author edits in
// place. It renders the text through the host's styled-text exporter for the
// preview and for publishing, turns seven style settings into CSS for its inner
// element, escapes its output by `encode`, and can show linked global content
// or a cloud item instead. Picked and edited in place, never selected as a
// block. The raw HTML element derives from it.
class QJNodeText : public QJNode, public QJCloudLink
{
public:
    explicit QJNodeText(Key key);
    ~QJNodeText() override;

    // A new element showing `text` when it is given and not empty, else the
    // class's default text.
    static std::shared_ptr<QJNodeText> initWithDefault(const QString &text);

    // The default text: the framework resource "lorem.txt", plain and styled.
    static QString lorem();
    static QJStyledText attributedLorem();

    const char *elementName() const override { return "Text"; }

    // Capabilities.
    bool isSelectable() const override { return false; }
    bool isPickable() const override { return templateMutable() && !isInsideLockedNode(); }
    bool isClearable() const override { return false; }
    bool isEditable() const override { return true; }
    bool isReplaceable() const override { return isClouded(); }
    bool isCloudable() const override { return true; }
    bool isStyleable() const override { return true; }
    bool requiresPhp() const override { return isClouded(); }
    bool requiresPhpSession() const override { return false; }
    bool requiresPhpBuffer() const override { return false; }

    static QString defaultControlsFile();
    QVariantMap defaultControls() const override;

    // Fields. The two strings are read and written under the node's lock, as
    // the cloud link's are (the cloud task may render meanwhile); reads answer
    // copies. A null string is none.
    int lineSpacingIndex() const { return m_lineSpacingIndex; }
    void setLineSpacingIndex(int value)
    {
        m_lineSpacingIndex = value;
        didChangeValueForKey("lineSpacingIndex");
    }
    int lineHeight() const { return m_lineHeight; }
    void setLineHeight(int value)
    {
        m_lineHeight = value;
        didChangeValueForKey("lineHeight");
    }
    int letterSpacing() const { return m_letterSpacing; }
    void setLetterSpacing(int value)
    {
        m_letterSpacing = value;
        didChangeValueForKey("letterSpacing");
    }
    int wordSpacing() const { return m_wordSpacing; }
    void setWordSpacing(int value)
    {
        m_wordSpacing = value;
        didChangeValueForKey("wordSpacing");
    }
    int textTransformIndex() const { return m_textTransformIndex; }
    void setTextTransformIndex(int value)
    {
        m_textTransformIndex = value;
        didChangeValueForKey("textTransformIndex");
    }
    int fontSize() const { return m_fontSize; }
    void setFontSize(int value)
    {
        m_fontSize = value;
        didChangeValueForKey("fontSize");
    }
    int fontWeightIndex() const { return m_fontWeightIndex; }
    void setFontWeightIndex(int value)
    {
        m_fontWeightIndex = value;
        didChangeValueForKey("fontWeightIndex");
    }
    QString encode() const;
    void setEncode(const QString &value);
    QString inStyleStorage() const;
    void setInStyleStorage(const QString &value);

    // The content as styled text (plain text reads as unattributed); none
    // without a text.
    std::optional<QJStyledText> styledText() const;
    // The attached in-place editor; none while not editing.
    std::shared_ptr<QJNodeTextEditView> textEditView() const { return m_textEditView; }

    // Content and editing.
    void clear() override;
    std::optional<QStringList> images() const override { return QStringList(); }
    bool editing() const override { return m_textEditing; }
    void setEditing(bool editing) override;
    virtual void startEditing();
    void stopEditing();
    float heightWithWidth(float width) const override;
    void updateEditingView() override;

    // Cloud mode.
    // The cached HTML of the linked item (none without one), after starting a
    // background fetch that stores a fresher copy and re-renders.
    QString cloudContent() const;
    QString cloudTitle() const override;
    void cloudRefresh() override;
    void cloudGoto() override;

    // Rendering (QJNodeTextOutput.cpp).
    // The export counter: advanced once before every styled-text export.
    static qint64 imageCount();
    std::shared_ptr<RMHTML> exporter() const;
    QString previewAttributedString(const std::optional<QJStyledText> &text) const;
    QString publishAttributedString(const std::optional<QJStyledText> &text) const;
    static QJStyledText gantryFilter(const QJStyledText &text);
    // html escaped by `encode`; unchanged for any other value.
    QString encodedHTML(const QString &html) const;
    QString inStyle();
    QString innerPreview() override;
    QString innerHTML() const override;
    QString previewHTML() override;
    QString contentHTMLWithPrefix(const QString &prefix, const std::shared_ptr<QJPagePlugin> &plugin) override;
    QString cssEach() override;
    QString jsEach() override { return QString(); }
    QString mezClass() const override;
    QString tag() const override { return QStringLiteral("content"); }
    QString placeholderKind() const override { return QStringLiteral("text"); }
    QString commentHTML() const override;

    // Global content and key paths.
    void updateGlobalContent();
    const QJNodeFieldTable &fieldTable() const override;
    void setValueForKeyPath(const QVariant &value, const QString &keyPath) override;
    // A block property list's "content" may also be data: a keyed archive of
    // styled text under "root", so that a saved template keeps its styling.
    void setValueForUndefinedKey(const QVariant &value, const QString &key) override;

    // Archive and the block property-list form (QJNodeTextArchive.cpp).
    QStringList classChain() const override;
    void encodeWithCoder(QJKeyedArchiver &coder) const override;
    bool initWithCoder(QJKeyedUnarchiver &coder) override;
    QVariantMap plistEncodedDictionary() const override;

protected:
    // A new element of the class showing `text` when it is given and not empty,
    // else the class's default text.
    template <class Element>
    static std::shared_ptr<Element> makeShowing(const QString &text)
    {
        auto node = make<Element>();
        if (!text.isEmpty())
            node->setAttributedText(QVariant::fromValue(QJStyledText(text)));
        return node;
    }
    // The preview of the element's own text: the inner cache when set, else
    // `render` of the text (taken from the editor first while one is
    // attached), cached when not empty; the prompt when there is nothing to show.
    QString cachedPreview(const std::function<QString(const QJStyledText &)> &render);
    // Shows the class's default text; called once the element is shared.
    void init() override;
    // The text `clear` puts back.
    virtual QJStyledText defaultText() const { return attributedLorem(); }
    // A new in-place editor of the kind this element edits in; none without the
    // editor's factory.
    virtual std::shared_ptr<QJNodeTextEditView> makeEditView();

private:
    // Schedules a refresh of the parent's parent (when there is one) and of the element.
    void refreshWithGrandparent();
    // Makes and starts an in-place editor (none without the editor's factory).
    void attachEditView();
    // Stops the attached editor, which writes its text back, and lets it go.
    void detachEditView();
    std::shared_ptr<RWPage> hostPage() const;
    // The text as HTML through the exporter, with the preview's or the
    // publication's folder and picture prefix; the plain characters when it fails.
    QString exportAttributedString(const std::optional<QJStyledText> &text, bool forPreview) const;

    int m_lineSpacingIndex = 0;
    int m_lineHeight = 100;
    int m_letterSpacing = 0;
    int m_wordSpacing = 0;
    int m_textTransformIndex = 0;
    int m_fontSize = 100;
    int m_fontWeightIndex = 1;
    // One of the two strings below, read or written under their lock.
    QString lockedRead(const QString &field) const;
    void lockedWrite(QString &field, const QString &value);

    // Guards the two strings below; taken alone, never while calling out.
    mutable std::mutex m_stringsLock;
    QString m_encode;
    QString m_inStyleStorage;

    bool m_textEditing = false;
    std::shared_ptr<QJNodeTextEditView> m_textEditView;
};
