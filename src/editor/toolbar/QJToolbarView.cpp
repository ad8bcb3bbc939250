/*
 * Builds the editor's toolbar strip of tool buttons and turns their clicks and shortcuts into
 * actions on the node controller's selected or picked node, or on the text view of the element
 * edited in place. Each update gathers a QJToolbarState::Input through input(), lets a fresh
 * QJToolbarState compute the button states, and apply() copies them onto the buttons, which are
 * found by object name. Actions that change what the buttons show then call an update method,
 * either directly or through the task that updateToolbar posts; a destroyed toolbar skips that
 * task via the m_alive weak pointer. Painting tiles a background picture and draws two side bars,
 * and dividerBands gives the same columns to the layout.
 */
#include "editor/toolbar/QJToolbarView.h"

#include "editor/toolbar/QJToolbarLayout.h"

#include "editor/controllers/QJMainViewController.h"
#include "editor/views/QJColorPanel.h"
#include "editor/views/QJGradient.h"
#include "editor/views/QJWebControlView.h"
#include "foundation/QJLog.h"
#include "foundation/QJPropertyList.h"
#include "foundation/QJScheduler.h"
#include "foundation/QJStyledText.h"
#include "foundation/QJValueReader.h"
#include "host/ui/RWStyledTextConversion.h"
#include "host/ui/RWTextView.h"
#include "page/QJCairnsKitPlugin.h"
#include "kit/QJFrameworkResources.h"
#include "nodes/QJNode.h"
#include "nodes/QJNodeImage.h"
#include "nodes/QJNodeText.h"

#include <QColorDialog>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QShortcut>
#include <QToolButton>
#include <QUrl>

#include <mutex>

namespace {

// The outlets in their order along the strip.
const char *const kButtonNames[] = {
    "editButton", "deleteButton", "lockButton", "hideButton", "saveButton", "cloudButton", "cloudRefreshButton",
    "cloudGotoButton", "revealButton", "addLinkButton", "removeLinkButton", "boldButton", "italicsButton",
    "underlineButton", "fontButton", "colorButton", "alignLeftButton", "alignCenterButton", "alignRightButton",
    "listButton", "htmlButton"};

// Horizontal distance between background tiles in paintEvent; the fallback fill also uses it as
// each rectangle's width, so a 1000-wide toolbar gets tiles at x = 0, 400 and 800.
constexpr double kTileStep = 400;

// A picture of the framework's resources by its name, with or without ".png";
// kept once loaded (an empty icon for a missing one).
QIcon picture(const QString &name)
{
    // Keyed by the name as passed, so "a" and "a.png" load the same file but get separate entries;
    // a miss is cached too, so a missing picture is logged once per name.
    static QHash<QString, QIcon> cache;
    const auto found = cache.constFind(name);
    if (found != cache.constEnd())
        return *found;
    QString base = name;
    // The extension is stripped because pathForResource takes the name and the type separately:
    // "button-reveal.png" becomes "button-reveal" with type "png".
    if (base.endsWith(QLatin1String(".png")))
        base.chop(4);
    const QString path = QJFrameworkResources::pathForResource(base, QStringLiteral("png"));
    if (path.isNull())
        QJLog::log("QJToolbarView", QStringLiteral("no picture %1").arg(name));
    // QHash::insert returns an iterator to the stored entry, and its icon is what the caller gets.
    return *cache.insert(name, path.isNull() ? QIcon() : QIcon(path));
}

const QPixmap &backgroundImage()
{
    // Loaded on the first call and kept for the process; if the resource is absent the pixmap is
    // null, and paintEvent falls back to a flat fill.
    static const QPixmap image(QJFrameworkResources::pathForResource(QStringLiteral("WTXBackground"), QStringLiteral("png")));
    return image;
}

// Copies the node's flags into the plain struct that the state rules read; a null node leaves
// every field at its default, so present is not set.
QJToolbarState::Node nodeState(const std::shared_ptr<QJNode> &node)
{
    QJToolbarState::Node state;
    if (!node)
        return state;
    state.present = true;
    state.editable = node->isEditable();
    state.locked = node->isLocked();
    state.hidden = node->isHidden();
    state.deleteable = node->isDeleteable();
    state.clearable = node->isClearable();
    state.cloudable = node->isCloudable();
    state.clouded = node->isClouded();
    state.linkable = node->isLinkable();
    // Only whether a link exists is recorded, not the link itself.
    state.hasLink = node->link().has_value();
    state.styleable = node->isStyleable();
    state.cloudTitle = node->cloudTitle();
    return state;
}

// What the character and paragraph buttons read from the attributes: the
// face's traits as the editor shows them, the underline and the alignment.
QJToolbarState::Text textState(const RWTextView &view, const QVariantMap &attributes)
{
    QJToolbarState::Text text;
    text.hasTextView = true;
    text.selectedLength = int(view.selectedRange().length);
    // Bold and italic are read from the converted QTextCharFormat rather than from raw keys in the
    // map; any weight at or above QFont::Bold counts as bold.
    const QTextCharFormat shown = RWStyledTextConversion::charFormat(attributes);
    text.bold = shown.fontWeight() >= QFont::Bold;
    text.italic = shown.fontItalic();
    // A missing underline value, or one intValue cannot read, counts as no underline through
    // value_or(0).
    text.underlined = QJValueReader::intValue(attributes.value(QJStyledText::underlineAttribute)).value_or(0) != 0;
    // The alignment reaches the state as a number, through the conversion's own mapping.
    text.alignment = RWStyledTextConversion::numberForAlignment(RWStyledTextConversion::alignment(attributes));
    return text;
}

// Where a menu pops up for a button: under it, as from the click on it.
QPoint popUpPoint(const QWidget *sender)
{
    // With no sender the menu opens at the pointer; otherwise it opens at the sender's bottom-left
    // corner in global coordinates.
    return sender ? sender->mapToGlobal(QPoint(0, sender->height())) : QCursor::pos();
}

QVariantMap frameworkStrings()
{
    // call_once loads the table at most once, even when the first callers race. A missing file, or
    // one that doesn't read as a map, leaves the table empty, and localizedTitle then falls back
    // to the key.
    static std::once_flag once;
    static QVariantMap table;
    std::call_once(once, [] {
        const QString path = QJFrameworkResources::pathForResource(
            QStringLiteral("Localizable"), QStringLiteral("plist"), QStringLiteral("English.lproj"));
        if (!path.isNull())
            table = QJPropertyList::readFile(path, nullptr).toMap();
    });
    return table;
}

} // namespace

QJToolbarView::QJToolbarView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The height is fixed at 40, the same height that minimumSizeHint reports.
    setMinimumHeight(40);
    setMaximumHeight(40);
    // The layout receives dividerBands so that it can keep the buttons out of the painted side-bar
    // columns.
    auto *layout = new QJToolbarLayout(this, &QJToolbarView::dividerBands);
    layout->setContentsMargins(8, 2, 8, 2);
    layout->setSpacing(4);
    // The toolbar narrows below its buttons' width (see minimumSizeHint).
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    // Buttons are created and added in kButtonNames order, which is their left-to-right order; the
    // cloud title label goes straight after cloudGotoButton.
    for (const char *name : kButtonNames) {
        QToolButton *created = addButton(name);
        layout->addWidget(created);
        if (qstrcmp(name, "cloudGotoButton") == 0) {
            m_cloudTitle = new QLabel(this);
            m_cloudTitle->setObjectName(QStringLiteral("cloudTitle"));
            layout->addWidget(m_cloudTitle);
        }
    }

    // Local helper that looks each button up by object name, so every name passed here must match
    // an entry in kButtonNames.
    const auto connect = [this](const char *name, void (QJToolbarView::*action)()) {
        QObject::connect(button(QLatin1String(name)), &QAbstractButton::clicked, this, action);
    };
    connect("editButton", &QJToolbarView::onEdit);
    connect("deleteButton", &QJToolbarView::onDelete);
    connect("lockButton", &QJToolbarView::onLock);
    connect("hideButton", &QJToolbarView::onHide);
    connect("saveButton", &QJToolbarView::onSave);
    connect("cloudButton", &QJToolbarView::onCloud);
    connect("cloudRefreshButton", &QJToolbarView::onCloudRefresh);
    connect("cloudGotoButton", &QJToolbarView::onCloudGoto);
    connect("revealButton", &QJToolbarView::onReveal);
    connect("addLinkButton", &QJToolbarView::onAddLink);
    connect("removeLinkButton", &QJToolbarView::onRemoveLink);
    connect("colorButton", &QJToolbarView::onColorPicker);
    connect("boldButton", &QJToolbarView::onBold);
    connect("italicsButton", &QJToolbarView::onItalic);
    connect("underlineButton", &QJToolbarView::onUnderline);
    connect("fontButton", &QJToolbarView::onFontChange);
    connect("alignLeftButton", &QJToolbarView::alignLeft);
    connect("alignCenterButton", &QJToolbarView::alignCenter);
    connect("alignRightButton", &QJToolbarView::alignRight);
    connect("listButton", &QJToolbarView::onList);
    connect("htmlButton", &QJToolbarView::onApplyHTMLAttribute);
    // The standard keys of the first three character buttons, for the text
    // edited in place; they do nothing while no text is.
    const auto bind = [this](QKeySequence::StandardKey key, void (QJToolbarView::*action)()) {
        // The shortcuts are children of this widget, so under Qt's default window context they
        // fire while the toolbar's window is active.
        QObject::connect(new QShortcut(key, this), &QShortcut::activated, this, action);
    };
    bind(QKeySequence::Bold, &QJToolbarView::onBold);
    bind(QKeySequence::Italic, &QJToolbarView::onItalic);
    bind(QKeySequence::Underline, &QJToolbarView::onUnderline);
    // These three never get an image from apply: the two cloud buttons are only shown or hidden in
    // updateEditButton, and revealButton is never applied. Their icons are therefore set once
    // here.
    button(QStringLiteral("cloudRefreshButton"))->setIcon(picture(QStringLiteral("button-cloud-refresh")));
    button(QStringLiteral("cloudGotoButton"))->setIcon(picture(QStringLiteral("button-cloud-goto")));
    button(QStringLiteral("revealButton"))->setIcon(picture(QStringLiteral("button-reveal")));
}

QToolButton *QJToolbarView::addButton(const char *name)
{
    // Parented to the toolbar, which owns it and deletes it; button() finds it as a direct child
    // by this object name.
    auto *created = new QToolButton(this);
    created->setObjectName(QLatin1String(name));
    created->setAutoRaise(true);
    created->setIconSize(QSize(28, 28));
    created->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return created;
}

QAbstractButton *QJToolbarView::button(const QString &name) const
{
    // Searches direct children only; an unknown name yields nullptr.
    return findChild<QAbstractButton *>(name, Qt::FindDirectChildrenOnly);
}

void QJToolbarView::setNodeController(const std::weak_ptr<QJMainViewController> &controller)
{
    // Held weakly: every action locks it first and does nothing once the controller is gone.
    m_controller = controller;
}

QJToolbarState::Input QJToolbarView::input() const
{
    QJToolbarState::Input input;
    input.width = width();
    // With no controller only the width is filled, because textView() also goes through the
    // controller.
    if (const auto nodeController = controller()) {
        input.selection = nodeState(nodeController->selection());
        input.pick = nodeState(nodeController->pick());
        input.editing = nodeController->clickRoad().editing();
    }
    // The text state is filled only while an element is edited in place.
    if (const RWTextView *view = textView())
        input.text = textState(*view, currentTextAttributes());
    return input;
}

RWTextView *QJToolbarView::textView() const
{
    const auto nodeController = controller();
    // Only a QJWebControlView overlay carries a text view; any other control view, or none, gives
    // nullptr.
    const auto *overlay = nodeController ? qobject_cast<QJWebControlView *>(nodeController->controlView()) : nullptr;
    return overlay ? overlay->textView() : nullptr;
}

QVariantMap QJToolbarView::currentTextAttributes() const
{
    const RWTextView *view = textView();
    if (!view)
        return {};
    const RWTextView::Range range = view->selectedRange();
    // Example: a caret at 5 (length 0) uses the typing attributes, the ones new text would get. A
    // selection from 5 of length 3 uses the attributes at index 5 only, so a mixed selection shows
    // the style of its first character.
    return range.length == 0 ? view->typingAttributes() : view->attributesAtIndex(range.location);
}

void QJToolbarView::updateToolbar()
{
    // Only a weak copy of m_alive goes into the task. When the toolbar is destroyed its shared_ptr
    // goes with it, lock() fails, and the task returns without touching this. Several calls before
    // the queue runs each post their own task.
    std::weak_ptr<bool> alive = m_alive;
    QJScheduler::shared().postToMainQueue([this, alive] {
        if (!alive.lock())
            return;
        // Each update builds its own QJToolbarState from a fresh input(), so no state passes from
        // one update to the next.
        updateLockButton();
        updateEditButton();
        updateLinkButtons();
        updateCharacterButtons();
        updateParagraphButtons();
    });
}

void QJToolbarView::apply(std::initializer_list<Named> buttons, bool withTitle)
{
    for (const auto &[name, state] : buttons) {
        // The static_cast holds because addButton creates every outlet in kButtonNames as a
        // QToolButton.
        auto *target = static_cast<QToolButton *>(button(QLatin1String(name)));
        target->setHidden(state->hidden);
        target->setEnabled(state->enabled);
        // A button is checkable only while it is on, so an off button never stays pressed after a
        // click; the check mark always comes from the state.
        target->setCheckable(state->on);
        target->setChecked(state->on);
        // applyTraitOf reads this tag back as the trait the next click applies.
        target->setProperty("tag", state->tag);
        target->setProperty("alternateImage", state->alternateImage);
        // An empty image name keeps the current icon instead of clearing it.
        if (!state->image.isEmpty())
            target->setIcon(picture(state->image));
        // Only updateEditButton passes true, for the edit and delete buttons; apply never switches
        // the style back to icon-only.
        if (withTitle) {
            target->setText(state->title);
            target->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        }
    }
}

void QJToolbarView::updateLockButton()
{
    QJToolbarState state;
    state.updateLockButton(input());
    // The lock rules also decide the hide and save buttons.
    apply({{"lockButton", &state.lock}, {"hideButton", &state.hide}, {"saveButton", &state.save}});
}

void QJToolbarView::updateEditButton()
{
    QJToolbarState state;
    state.updateEditButton(input());
    apply({{"editButton", &state.edit}, {"deleteButton", &state.deleteButton}}, true);
    apply({{"cloudButton", &state.cloud}});
    // The refresh and goto buttons only follow the state's hidden flag; their enabled state and
    // icons are left as they are.
    button(QStringLiteral("cloudRefreshButton"))->setHidden(state.cloudRefresh.hidden);
    button(QStringLiteral("cloudGotoButton"))->setHidden(state.cloudGoto.hidden);
    // The label sits after cloudGotoButton in the layout and shows the state's cloud title.
    m_cloudTitle->setText(state.cloudTitle.title);
    m_cloudTitle->setHidden(state.cloudTitle.hidden);
}

void QJToolbarView::updateLinkButtons()
{
    QJToolbarState state;
    state.updateLinkButtons(input());
    apply({{"addLinkButton", &state.addLink}, {"removeLinkButton", &state.removeLink}});
}

void QJToolbarView::updateCharacterButtons()
{
    QJToolbarState state;
    state.updateCharacterButtons(input());
    apply({{"boldButton", &state.bold}, {"italicsButton", &state.italics}, {"underlineButton", &state.underline},
           {"fontButton", &state.font}, {"colorButton", &state.color}});
}

void QJToolbarView::updateParagraphButtons()
{
    QJToolbarState state;
    state.updateParagraphButtons(input());
    apply({{"alignLeftButton", &state.alignLeft}, {"alignCenterButton", &state.alignCenter},
           {"alignRightButton", &state.alignRight}, {"listButton", &state.list}, {"htmlButton", &state.html}});
}

void QJToolbarView::onEdit()
{
    const auto nodeController = controller();
    if (!nodeController)
        return;
    // The edit button toggles: the click road's current editing flag decides whether to stop or
    // start editing.
    if (nodeController->clickRoad().editing())
        nodeController->clickRoad().doStopEditing();
    else
        nodeController->clickRoad().doStartEditing();
}

void QJToolbarView::onDelete()
{
    if (const auto nodeController = controller())
        nodeController->deleteSlice();
}

// Shared by lock (hide false) and hide (hide true); both act on the selection, not the pick, and
// do nothing without one.
void QJToolbarView::toggleBlockFlag(bool hide)
{
    const auto nodeController = controller();
    const auto selection = nodeController ? nodeController->selection() : nullptr;
    if (!selection)
        return;
    if (hide) {
        const bool hidden = !selection->isHidden();
        // The record keeps the value now at the key path, so it comes first.
        nodeController->saveUndoStateWithNode(selection, QStringLiteral("hidden"),
                                              QLatin1String(hidden ? "Hide Cairn" : "Show Cairn"));
        selection->setHidden(hidden);
    } else {
        // No undo record for the lock, but the page is marked changed so a
        // lock toggled just before closing is saved.
        selection->setLocked(!selection->isLocked());
        if (const auto page = nodeController->plugin())
            page->broadcastPluginChanged();
    }
    // Both branches then refresh the node's cached drawing, flush the controller and redisplay.
    // Only the lock, hide and save buttons are updated, directly rather than through the queue.
    selection->setNeedsRefresh();
    selection->flushInnerCache();
    nodeController->flush();
    nodeController->display();
    updateLockButton();
}

void QJToolbarView::onLock()
{
    toggleBlockFlag(false);
}

void QJToolbarView::onHide()
{
    toggleBlockFlag(true);
}

void QJToolbarView::onSave()
{
    const auto nodeController = controller();
    // Nothing happens without a selection; the save button itself is handed to doSaveCairn.
    if (nodeController && nodeController->selection())
        nodeController->doSaveCairn(button(QStringLiteral("saveButton")));
}

void QJToolbarView::onCloud()
{
    const auto nodeController = controller();
    const auto pick = nodeController ? nodeController->pick() : nullptr;
    // Acts on the pick, not the selection, and only when the pick can be clouded.
    if (!pick || !pick->isCloudable())
        return;
    const bool clouded = !pick->isClouded();
    // The undo record is taken before the flag flips, so it holds the old value at "clouded".
    nodeController->saveUndoStateWithNode(pick, QStringLiteral("clouded"),
                                          QLatin1String(clouded ? "Cloud Cairns Enable" : "Cloud Cairns Disable"));
    pick->setClouded(clouded);
    pick->setNeedsRefresh();
    pick->flushInnerCache();
    if (const auto selection = nodeController->selection()) {
        selection->setNeedsRefresh();
        selection->flushInnerCache();
    }
    nodeController->flush();
    nodeController->display();
    // Clouding affects the edit and cloud buttons as well as the character buttons, so both
    // updates run now instead of being queued.
    updateEditButton();
    updateCharacterButtons();
}

void QJToolbarView::onCloudRefresh()
{
    const auto nodeController = controller();
    if (const auto pick = nodeController ? nodeController->pick() : nullptr)
        pick->cloudRefresh();
}

void QJToolbarView::onCloudGoto()
{
    const auto nodeController = controller();
    if (const auto pick = nodeController ? nodeController->pick() : nullptr)
        pick->cloudGoto();
}

void QJToolbarView::onAddLink()
{
    const auto nodeController = controller();
    const auto pick = nodeController ? nodeController->pick() : nullptr;
    // Images get the link panel, which answers through panelCompletedWithLink. Text nodes add the
    // link in the focused text view. A pick of any other type does nothing. The panel's parent is
    // the document window when the plugin gives one, else nullptr.
    if (const auto image = std::dynamic_pointer_cast<QJNodeImage>(pick)) {
        const auto page = nodeController->plugin();
        RWLinkPanel *panel = RWLinkPanel::panelWithDelegate(this, page.get());
        panel->presentPanelWithLink(image->link(),
                                    qobject_cast<QWidget *>(page ? page->cairnsDocumentWindow() : nullptr));
    }
    if (std::dynamic_pointer_cast<QJNodeText>(pick)) {
        if (RWTextView *view = focusedTextView())
            view->addLink();
    }
}

void QJToolbarView::panelCompletedWithLink(const RWLink &link)
{
    const auto nodeController = controller();
    // The link goes onto whatever node is picked when the panel answers.
    if (const auto pick = nodeController ? nodeController->pick() : nullptr)
        pick->setLink(link);
    updateToolbar();
}

void QJToolbarView::onRemoveLink()
{
    const auto nodeController = controller();
    const auto pick = nodeController ? nodeController->pick() : nullptr;
    // An image's link is cleared by setting nullopt; for text, the text view removes the link from
    // its selection.
    if (const auto image = std::dynamic_pointer_cast<QJNodeImage>(pick))
        image->setLink(std::nullopt);
    if (std::dynamic_pointer_cast<QJNodeText>(pick)) {
        if (RWTextView *view = focusedTextView())
            view->removeLink();
    }
    // Refreshes through the queue even when nothing was picked.
    updateToolbar();
}

void QJToolbarView::onReveal()
{
    const auto nodeController = controller();
    const auto image = std::dynamic_pointer_cast<QJNodeImage>(nodeController ? nodeController->pick() : nullptr);
    // Only an image whose URL is a local file gives a path; any other URL gives an empty string,
    // and nothing happens.
    const QString path = image ? image->imageURL().toLocalFile() : QString();
    if (path.isEmpty())
        return;
    // The signal goes out before the file manager is called, whatever that call's outcome.
    emit revealRequested(path);
    // The desktop's file manager selects the file; without one, its folder opens.
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                      QStringLiteral("/org/freedesktop/FileManager1"),
                                                      QStringLiteral("org.freedesktop.FileManager1"),
                                                      QStringLiteral("ShowItems"));
    // ShowItems takes a list of URIs and a startup id, which is sent here as an empty string.
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // Blocks for up to 2000 ms waiting for the reply. An error reply or a timeout both give a type
    // other than ReplyMessage, and the containing folder is opened instead.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage)
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

void QJToolbarView::onColorPicker()
{
    // Taken first, so the text view gets the focus even when the click only hides the panel.
    RWTextView *view = focusedTextView();
    QJColorPanel &colours = QJColorPanel::shared();
    QColorDialog *panel = colours.dialog();
    // The button toggles the shared colour dialog: a visible dialog is hidden and nothing else
    // happens.
    if (panel->isVisible()) {
        panel->hide();
        return;
    }
    // Without edited text the dialog is only shown, and no callback is attached here.
    if (!view) {
        panel->show();
        return;
    }
    // The picks colour the edited text, as the platform's panel changes the
    // colour of the first responder's selection.
    const QColor current = currentTextAttributes().value(QJStyledText::foregroundColorAttribute).value<QColor>();
    // The start colour is the text's foreground colour, or black when none is set. The callback
    // holds the view through a QPointer, so a view destroyed while the dialog is open is skipped
    // rather than used.
    colours.attach(view, current.isValid() ? current : QColor(Qt::black),
                   [view = QPointer<RWTextView>(view)](const QColor &colour) {
                       if (view)
                           view->changeColor(colour);
                   });
}

// Text actions ------------------------------------------------------------------------------

RWTextView *QJToolbarView::focusedTextView()
{
    // Focus moves to the text view before its action runs; callers get nullptr, and do nothing,
    // when no text is edited.
    RWTextView *view = textView();
    if (view)
        view->setFocus(Qt::OtherFocusReason);
    return view;
}

void QJToolbarView::onUnderline()
{
    // The one text action that leaves the focus where it is.
    RWTextView *view = textView();
    if (!view)
        return;
    view->underline();
    // The queued refresh makes the underline button show the new state.
    updateToolbar();
}

// The button's tag holds the trait its next click applies (add or remove).
void QJToolbarView::applyTraitOf(const char *buttonName)
{
    if (RWTextView *view = focusedTextView()) {
        // The tag is the one the last apply() set, so the trait depends on the most recent update
        // having run.
        view->addFontTrait(button(QLatin1String(buttonName))->property("tag").toInt());
        updateToolbar();
    }
}

void QJToolbarView::onBold()
{
    applyTraitOf("boldButton");
}

void QJToolbarView::onItalic()
{
    applyTraitOf("italicsButton");
}

void QJToolbarView::popUpTextMenu(int tag, const char *buttonName)
{
    RWTextView *view = focusedTextView();
    if (!view)
        return;
    // A tag for which the view has no menu gives nullptr, and nothing pops up.
    if (QMenu *menu = view->menuWithTag(tag))
        menu->popup(popUpPoint(button(QLatin1String(buttonName))));
}

void QJToolbarView::onFontChange()
{
    popUpTextMenu(RWTextView::fontMenuTag, "fontButton");
}

void QJToolbarView::onApplyHTMLAttribute()
{
    popUpTextMenu(RWTextView::markupMenuTag, "htmlButton");
}

void QJToolbarView::applyWebSafeFont(const QString &family)
{
    if (RWTextView *view = focusedTextView())
        view->applyWebSafeFont(family);
}

void QJToolbarView::applyMarkupAttributeToSelection(const QString &element)
{
    if (RWTextView *view = focusedTextView())
        view->applyMarkupAttributeToSelection(element);
}

// Shared body for text actions that take no argument. Alignment and clearing formatting pass true
// because the buttons show their result; the list inspector and ignore-formatting actions do not
// refresh.
void QJToolbarView::sendToTextView(void (RWTextView::*action)(), bool shownOnButtons)
{
    RWTextView *view = focusedTextView();
    if (!view)
        return;
    (view->*action)();
    if (shownOnButtons)
        updateToolbar();
}

void QJToolbarView::alignLeft()
{
    sendToTextView(&RWTextView::alignLeft, true);
}

void QJToolbarView::alignCenter()
{
    sendToTextView(&RWTextView::alignCenter, true);
}

void QJToolbarView::alignRight()
{
    sendToTextView(&RWTextView::alignRight, true);
}

void QJToolbarView::onList()
{
    sendToTextView(&RWTextView::orderFrontListInspector);
}

void QJToolbarView::onIgnoreFormatting()
{
    sendToTextView(&RWTextView::applyIgnoreFormattingToSelection);
}

void QJToolbarView::onClearFormatting()
{
    sendToTextView(&RWTextView::removeFormattingFromSelection, true);
}

void QJToolbarView::onToggleSmartQuotes()
{
    // Flips the view's flag; the action menu reads it for its check mark the next time it is
    // built.
    if (RWTextView *view = focusedTextView())
        view->setAutomaticQuoteSubstitutionEnabled(!view->isAutomaticQuoteSubstitutionEnabled());
}

void QJToolbarView::onAction(QWidget *sender)
{
    RWTextView *view = focusedTextView();
    if (!view)
        return;
    // A new menu is built on each call, with the check mark taken from the view now. Because the
    // menu is parented to the toolbar, WA_DeleteOnClose is what frees it once it closes instead of
    // keeping it until the toolbar goes.
    QMenu *menu = actionMenu(view->isAutomaticQuoteSubstitutionEnabled());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(popUpPoint(sender));
}

QString QJToolbarView::localizedTitle(const QString &key, const QVariantMap &frameworkStrings,
                                      const QVariantMap &hostStrings)
{
    // Example: for "UseSmartQuotes", a framework entry other than the key wins. With no entry, the
    // framework lookup returns the key itself, so the host table is tried, and failing that the
    // key is the result. A framework entry equal to its key also falls through to the host table.
    const QString framework = frameworkStrings.value(key, key).toString();
    if (framework != key)
        return framework;
    return hostStrings.value(key, key).toString();
}

QMenu *QJToolbarView::actionMenu(bool smartQuotes)
{
    auto *menu = new QMenu(QStringLiteral("Action Menu"), this);
    // The host program ships no string table of its own.
    const auto title = [](const char *key) {
        // frameworkStrings() is called for every title but reads the file only once.
        return localizedTitle(QLatin1String(key), frameworkStrings(), QVariantMap());
    };
    // Entries without an action show disabled, as the platform shows them.
    menu->addAction(title("UseWebSafeFonts"))->setEnabled(false);
    QAction *quotes = menu->addAction(title("UseSmartQuotes"));
    quotes->setObjectName(QStringLiteral("onToggleSmartQuotes"));
    quotes->setCheckable(true);
    quotes->setChecked(smartQuotes);
    QObject::connect(quotes, &QAction::triggered, this, &QJToolbarView::onToggleSmartQuotes);
    menu->addSeparator();
    menu->addAction(title("ImportFromFile"))->setEnabled(false);
    menu->addAction(title("ExportToFile"))->setEnabled(false);
    return menu;
}

void QJToolbarView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Checked here rather than while painting: changing visibility during a
    // paint would paint again inside the paint.
    if (QJToolbarState::crossesCharacterThreshold(m_previousWidth, width()))
        updateCharacterButtons();
    // Stored after the check so that the next resize compares against this width; the first resize
    // compares against the starting value of -1.
    m_previousWidth = width();
}

QList<QPair<int, int>> QJToolbarView::dividerBands(int width)
{
    // The two side bars drawn below, each three wide with its outline.
    if (width <= QJToolbarState::sideBarWidth)
        return {};
    // Example: at width 1000 the bands are [289, 292) and [709, 712), the same columns paintEvent
    // fills at x = 289 and x = w - 291.
    return {{289, 292}, {width - 291, width - 288}};
}

void QJToolbarView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const qreal w = width();
    const qreal h = height();
    // Source mode replaces the destination pixels, so the tiles and the fill overwrite whatever
    // was there before.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const QPixmap &tile = backgroundImage();
    // Each tile is aligned to the bottom edge: at height 40, a tile 50 high is drawn from y = -10
    // and loses its top rows.
    for (qreal x = 0; x < w; x += kTileStep) {
        // Without the picture, each 400-wide step gets a flat fill of QJGradient::white(0.85)
        // instead.
        if (tile.isNull())
            painter.fillRect(QRectF(x, 0, kTileStep, h), QJGradient::white(0.85));
        else
            painter.drawPixmap(QPointF(x, h - tile.height()), tile);
    }
    // SourceOver again, so the side bars blend onto the tiles.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // No bars are drawn when the layout gets no bands, which keeps the painting and the layout in
    // step.
    if (dividerBands(int(w)).isEmpty())
        return;
    // The bars' rectangles are y-up.
    const auto flipped = [h](const QRectF &r) { return QRectF(r.x(), h - r.y() - r.height(), r.width(), r.height()); };
    // Built once; brushFor fits it to each band's rectangle.
    static const QJGradient side({{0.0, QJGradient::white(0.7)}, {1.0, QJGradient::white(0.4)}});
    for (const QRectF &band : {QRectF(w - 291, 2, 3, h - 3), QRectF(289, 2, 3, h - 3)})
        painter.fillRect(flipped(band), side.brushFor(flipped(band)));
    // Each one-wide outline sits in the middle column of its three-wide band: x = 290 inside [289,
    // 292), and w - 290 inside [w - 291, w - 288).
    for (const QRectF &line : {QRectF(w - 290, 1, 1, h - 1), QRectF(290, 1, 1, h - 1)})
        painter.fillRect(flipped(line), QJGradient::white(0.25));
}
