#pragma once

#include "foundation/QJStyledText.h"

#include <QString>
#include <QStringList>
#include <QTextEdit>
#include <QVariantMap>

#include <functional>
#include <memory>

class QColor;
class QMenu;
class RWTextViewDelegate;
class RWTextViewPluginClient;

// The host's rich-text view: a QTextEdit holding styled text (converted without
// loss, see RWStyledTextConversion), with the host's formatting actions and the
// standard operations the toolbar uses. It reports to its delegate and posts
// the host's two media notifications. Main thread.
class RWTextView : public QTextEdit
{
    Q_OBJECT

public:
    // A character range, in UTF-16 units as the styled text counts them.
    struct Range
    {
        qsizetype location = 0;
        qsizetype length = 0;
        friend bool operator==(const Range &, const Range &) = default;
    };

    // The host's notifications; the object is the media's attributes (a
    // QVariantMap) carried in the user information under mediaKey.
    static inline const QString mediaChangedNotification = QStringLiteral("RWTextViewMediaChanged");
    static inline const QString mediaDoubleClickedNotification = QStringLiteral("RWTextViewMediaDoubleClicked");
    static inline const QString mediaKey = QStringLiteral("media");
    // The host's menu tags: the text menu holding the fonts and the markup.
    static constexpr int textMenuTag = 6004;
    static constexpr int fontMenuTag = 6002;
    static constexpr int markupMenuTag = 6003;

    explicit RWTextView(QWidget *parent = nullptr);
    ~RWTextView() override;

    // The text storage. Setting it tells the delegate nothing and starts the
    // edit history afresh.
    QJStyledText styledText() const;
    void setStyledText(const QJStyledText &text);

    // Delegates, not owned.
    void setDelegate(RWTextViewDelegate *delegate) { m_delegate = delegate; }
    RWTextViewDelegate *delegate() const { return m_delegate; }
    void setPluginDelegate(RWTextViewPluginClient *plugin) { m_pluginDelegate = plugin; }
    RWTextViewPluginClient *pluginDelegate() const { return m_pluginDelegate; }
    // The plug-in: the delegate's answer, else the plug-in delegate.
    RWTextViewPluginClient *plugin();

    // Plain: no pictures, no rich text, pasting the characters only.
    void setPlain(bool plain);
    bool isPlain() const { return !acceptRichText(); }

    // The standard operations.
    Range selectedRange() const;
    void setSelectedRange(Range range);
    QVariantMap typingAttributes() const;
    void setTypingAttributes(const QVariantMap &attributes);
    // None past the end.
    QVariantMap attributesAtIndex(qsizetype index) const;
    // The platform's alignment number (0 left, 1 right, 2 centre, 3
    // justified, 4 natural) of the paragraph at the cursor.
    int alignment() const;
    // The font manager's trait masks; a trait change adds or removes one.
    enum FontTraitMask { ItalicFontMask = 1, BoldFontMask = 2, UnboldFontMask = 4, UnitalicFontMask = 1 << 24 };
    // The font manager's trait change on the faces of the selection (or of
    // the typing attributes when nothing is selected).
    void addFontTrait(int trait);
    bool isAutomaticQuoteSubstitutionEnabled() const { return m_quoteSubstitution; }
    void setAutomaticQuoteSubstitutionEnabled(bool enabled) { m_quoteSubstitution = enabled; }

    // The host's actions on the selection (or, for the character formats, the
    // typing attributes when nothing is selected).
    void addLink();
    void removeLink();
    void applyWebSafeFont(const QString &family);
    void orderFrontListInspector();
    void applyIgnoreFormattingToSelection();
    void removeFormattingFromSelection();
    void applyMarkupAttributeToSelection(const QString &element);
    // The colour panel's pick: the colour of the selection's characters.
    void changeColor(const QColor &colour);
    // Sets (marker "{disc}" or "{decimal}") or, for an empty marker, removes a
    // list on the selected paragraphs.
    void applyListToSelection(const QString &markerFormat);
    // The attributes of the attachment selected alone; none otherwise.
    QVariant currentMedia() const;

    // The host's menus the toolbar pops up: the text menu (6004) holding the
    // fonts (6002) and the markup elements (6003). Owned by the view.
    QMenu *textMenu();
    // The text menu or its submenu of the tag; none for another tag.
    QMenu *menuWithTag(int tag);
    static QStringList webSafeFonts();
    static QStringList markupElements();

    // Whether the view's own edit history has a step to undo or redo (the
    // host's Edit menu asks before sending undo or redo here).
    Q_INVOKABLE bool canUndo() const;
    Q_INVOKABLE bool canRedo() const;

    // The height the laid-out text takes, the container inset included.
    double textHeight() const;

public slots:
    void underline();
    void alignLeft();
    void alignCenter();
    void alignRight();
    void alignJustified();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    // Rewrites the attributes of the selection (or of the typing attributes).
    void editSelectedAttributes(const std::function<void(QVariantMap &)> &edit);
    // Rewrites the faces alone: the traits, family and size the edit gives
    // the shown format.
    void editFaces(const std::function<void(QTextCharFormat &)> &edit);
    void setAlignmentNumber(int number);
    // Tells the delegate when the selection's ends moved.
    void reportSelection();
    // The attachment under a point: its index, value and rectangle.
    bool attachmentAt(QPointF point, qsizetype &index, QVariant &cell, QRectF &rect) const;
    // Tells the delegate of a click on an attachment; false for any other click.
    bool reportAttachmentClick(const QMouseEvent &event, bool doubleClick);

    class LinkReceiver;

    RWTextViewDelegate *m_delegate = nullptr;
    RWTextViewPluginClient *m_pluginDelegate = nullptr;
    bool m_quoteSubstitution = false;
    QMenu *m_textMenu = nullptr;
    std::unique_ptr<LinkReceiver> m_linkReceiver;
    std::pair<int, int> m_reportedSelection{0, 0};
};
