#pragma once

#include "editor/toolbar/QJToolbarState.h"
#include "host/ui/RWLinkPanel.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <initializer_list>
#include <memory>
#include <utility>

class QAbstractButton;
class QLabel;
class QMenu;
class QJMainViewController;
class QToolButton;
class RWTextView;

// The strip of buttons above the page preview. It holds no document state:
// each refresh reads the selection, the pick and the editing flag from the
// node controller again and copies QJToolbarState's answer onto the buttons.
// Main thread only, except updateToolbar.
class QJToolbarView : public QWidget, public RWLinkPanelDelegate
{
    Q_OBJECT

public:
    explicit QJToolbarView(QWidget *parent = nullptr);

    void setNodeController(const std::weak_ptr<QJMainViewController> &controller);

    // Posts one main-queue task running the updates below in order; a
    // toolbar gone by then drops it.
    void updateToolbar();
    void updateLockButton();
    void updateEditButton();
    void updateLinkButtons();
    void updateCharacterButtons();
    void updateParagraphButtons();

    // What the rules read, from the controller and the edited text now.
    QJToolbarState::Input input() const;
    // The text view of the text or raw HTML element edited in place; none otherwise.
    RWTextView *textView() const;
    // The attributes the character and paragraph buttons show: the typing
    // attributes for an empty selection, else those at the selection's start.
    QVariantMap currentTextAttributes() const;

    // Block actions.
    void onEdit();
    void onDelete();
    void onLock();
    void onHide();
    // Opens the save-as-user-block sheet for the selected block.
    void onSave();
    void onCloud();
    void onCloudRefresh();
    void onCloudGoto();
    void onAddLink();
    void onRemoveLink();
    void onReveal();
    void onColorPicker();

    // Text actions: each does nothing unless a text element is edited in
    // place, and makes its text view the focus (all but onUnderline) before
    // acting on it. A change the buttons show refreshes them.
    void onUnderline();
    // Add or remove the trait the button's tag names.
    void onBold();
    void onItalic();
    // Pop up the text view's font and markup menus at their buttons.
    void onFontChange();
    void onApplyHTMLAttribute();
    void applyWebSafeFont(const QString &family);
    void applyMarkupAttributeToSelection(const QString &element);
    void alignLeft();
    void alignCenter();
    void alignRight();
    void onList();
    void onIgnoreFormatting();
    void onClearFormatting();
    void onToggleSmartQuotes();
    // Pops up the action menu at the sender (the pointer without one).
    void onAction(QWidget *sender = nullptr);

    // The link panel's answer for a picked image.
    void panelCompletedWithLink(const RWLink &link) override;

    // The action menu's entries, aimed at this toolbar; only "UseSmartQuotes"
    // carries an action, checked when quote substitution is on.
    QMenu *actionMenu(bool smartQuotes);
    // A menu key's title: the framework's table, then the host's, then the key.
    static QString localizedTitle(const QString &key, const QVariantMap &frameworkStrings,
                                  const QVariantMap &hostStrings);

    // The buttons by the names of their outlets, for the page and tests.
    QAbstractButton *button(const QString &name) const;
    QLabel *cloudTitleField() const { return m_cloudTitle; }

    // No minimum width: the window may be narrower than all the buttons, which
    // then give way by the width rules or are cut at the right.
    QSize minimumSizeHint() const override { return QSize(0, 40); }
    // The columns [from, to) the side bars cover at a width: none up to the
    // side-bar width. The buttons are laid out clear of them.
    static QList<QPair<int, int>> dividerBands(int width);

signals:
    // The reveal action's file, before the file manager is asked to show it.
    void revealRequested(const QString &path);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QToolButton *addButton(const char *name);
    // Copies each state onto the button of that outlet name.
    using Named = std::pair<const char *, const QJToolbarState::Button *>;
    void apply(std::initializer_list<Named> buttons, bool withTitle = false);
    std::shared_ptr<QJMainViewController> controller() const { return m_controller.lock(); }
    void toggleBlockFlag(bool hide);
    // The text view, made the focus; none when no text is edited.
    RWTextView *focusedTextView();
    // Pops up the text view's menu of the tag under the button.
    void popUpTextMenu(int tag, const char *buttonName);
    void applyTraitOf(const char *buttonName);
    // Sends the action to the text view made the focus; an action whose
    // change the buttons show refreshes them.
    void sendToTextView(void (RWTextView::*action)(), bool shownOnButtons = false);

    std::weak_ptr<QJMainViewController> m_controller;
    QLabel *m_cloudTitle = nullptr;
    // The width at the last crossing check: one value per toolbar, so two
    // editor windows of different widths each see their own crossings.
    double m_previousWidth = -1;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
