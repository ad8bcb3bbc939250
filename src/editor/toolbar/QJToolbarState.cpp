/*
 * Computes every toolbar button's flags, pictures, titles and tags from one Input, with no widgets
 * involved. stateFor starts from default buttons and runs five updates. Each update writes only
 * its own group, so their order does not matter, and any one can run alone. Fields an update does
 * not set keep the value they had before. The character group also hides buttons by width
 * thresholds, and crossesCharacterThreshold tells when a width change needs that group recomputed.
 */
#include "editor/toolbar/QJToolbarState.h"

#include <initializer_list>

namespace {

QString png(const char *name)
{
    return QString::fromLatin1(name) + QLatin1String(".png");
}

// A two-state button's pictures: its selected form while on, the pressed
// form as the alternate.
void setToggleImages(QJToolbarState::Button &button, const char *base)
{
    const QString name = QString::fromLatin1(base);
    // Reads button.on, so callers set on before calling this.
    button.image = button.on ? name + QLatin1String("Selected.png") : name + QLatin1String(".png");
    button.alternateImage = name + QLatin1String("Pressed.png");
}

void setPlainImages(QJToolbarState::Button &button, const char *base)
{
    const QString name = QString::fromLatin1(base);
    button.image = name + QLatin1String(".png");
    button.alternateImage = name + QLatin1String("Pressed.png");
}

} // namespace

void QJToolbarState::updateLockButton(const Input &input)
{
    const Node &selection = input.selection;
    // Hidden by the pick, enabled by the selection: a picked element inside a
    // block still leaves the block's own buttons to the block.
    for (Button *button : {&lock, &hide, &save}) {
        // All three buttons share one visibility test and one enabled test: hidden when the pick
        // is editable, enabled when the selection is present and not editable.
        button->hidden = input.pick.present && input.pick.editable;
        button->enabled = selection.lockable();
    }
    lock.image = QLatin1String(selection.present && selection.locked ? "button-lock-selected" : "button-lock");
    lock.alternateImage = QStringLiteral("button-lock-pushed");
    hide.image = QLatin1String(selection.present && selection.hidden ? "button-hide-selected" : "button-hide");
    hide.alternateImage = QStringLiteral("button-hide-pushed");
    save.image = QStringLiteral("button-save");
    save.alternateImage = QStringLiteral("button-save-selected");
}

void QJToolbarState::updateEditButton(const Input &input)
{
    const Node &pick = input.pick;
    const bool clouded = pick.present && pick.clouded;

    edit.image = png("brightbuttonx50");
    edit.alternateImage = png("brightbuttonpressedx50");
    edit.hidden = false;
    edit.enabled = pick.present && pick.editable;
    edit.title = QLatin1String(input.editing ? "Done" : "Edit");

    cloud.image = png(clouded ? "button-cloud-selected" : "button-cloud");
    cloud.alternateImage = png("button-cloud-pushed");
    cloud.hidden = false;
    cloud.enabled = pick.present && pick.cloudable;

    cloudRefresh.hidden = !clouded;
    cloudGoto.hidden = !clouded;
    cloudTitle.hidden = !clouded;
    // With no cloud title the title becomes an empty string, not a null one.
    cloudTitle.title = pick.present && !pick.cloudTitle.isNull() ? pick.cloudTitle : QStringLiteral("");

    deleteButton.image = png("redbuttonx50");
    deleteButton.alternateImage = png("redbuttonpressedx50");
    deleteButton.hidden = false;
    const bool clearable = pick.present && pick.clearable;
    // While editing, delete is always disabled and titled Delete. Otherwise a clearable pick makes
    // it Clear and enables it even with no deletable selection.
    if (input.editing) {
        deleteButton.enabled = false;
        deleteButton.title = QStringLiteral("Delete");
    } else {
        deleteButton.enabled = (input.selection.present && input.selection.deleteable) || clearable;
        deleteButton.title = QLatin1String(clearable ? "Clear" : "Delete");
    }
}

void QJToolbarState::updateLinkButtons(const Input &input)
{
    const Node &pick = input.pick;
    addLink.image = png("greenlink");
    addLink.alternateImage = png("greenlinkpressed");
    removeLink.image = png("greenunlink");
    removeLink.alternateImage = png("greenunlinkpressed");
    addLink.hidden = removeLink.hidden = false;
    addLink.enabled = removeLink.enabled = false;
    if (pick.present && pick.linkable) {
        addLink.enabled = true;
        removeLink.enabled = pick.hasLink;
    }
    // This runs after the linkable test, so a styleable pick overrides it. Both link buttons then
    // depend only on a non-empty text selection, even when the pick already has a link.
    if (pick.present && pick.styleable) {
        const bool selected = input.text.hasTextView && input.text.selectedLength > 0;
        addLink.enabled = removeLink.enabled = selected;
    }
}

void QJToolbarState::updateCharacterButtons(const Input &input)
{
    const Node &pick = input.pick;
    const bool styleable = pick.present && pick.styleable;
    // Hidden for a non-styleable pick or a clouded one. At width 850, bold, italic, underline and
    // colour show, while font stays hidden below 880.
    characterButtonsSetHidden(styleable ? pick.clouded : true, input.width);
    characterButtonsSetEnabled(input.editing);

    const Text &text = input.text;
    bold.on = text.bold;
    setToggleImages(bold, "WTXBold");
    // The tag holds the opposite of the current state, so a click on a bold selection removes
    // bold.
    bold.tag = text.bold ? removeBoldTrait : addBoldTrait;
    italics.on = text.italic;
    setToggleImages(italics, "WTXItalic");
    italics.tag = text.italic ? removeItalicTrait : addItalicTrait;
    underline.on = text.underlined;
    setToggleImages(underline, "WTXUnderline");
    setPlainImages(font, "WTXFonts");
    setPlainImages(color, "WTXColors");
}

void QJToolbarState::updateParagraphButtons(const Input &input)
{
    // A clouded text pick still shows these: only the character group
    // follows the cloud flag.
    paragraphButtonsSetHidden(!(input.pick.present && input.pick.styleable));
    paragraphButtonsSetEnabled(input.editing);

    const int alignment = input.text.alignment;
    // Natural alignment lights the left button; justified lights none of the three.
    alignLeft.on = alignment == AlignLeft || alignment == AlignNatural;
    alignCenter.on = alignment == AlignCenter;
    alignRight.on = alignment == AlignRight;
    setToggleImages(alignLeft, "WTXLeftAlign");
    setToggleImages(alignCenter, "WTXCenterAlign");
    setToggleImages(alignRight, "WTXRightAlign");
    setPlainImages(list, "WTXAddList");
    setPlainImages(html, "WTXAddMarkup");
}

QJToolbarState QJToolbarState::stateFor(const Input &input)
{
    QJToolbarState state;
    state.updateLockButton(input);
    state.updateEditButton(input);
    state.updateLinkButtons(input);
    state.updateCharacterButtons(input);
    state.updateParagraphButtons(input);
    return state;
}

bool QJToolbarState::crossesCharacterThreshold(double previous, double now)
{
    for (const double threshold : {styleWidth, colorWidth, fontWidth}) {
        // A threshold is crossed when the two widths fall on different sides of it. From 800 to
        // 840 crosses 834, so true; from 800 to 820 crosses nothing. A negative previous counts as
        // below every threshold.
        if ((previous < threshold) != (now < threshold))
            return true;
    }
    return false;
}

void QJToolbarState::characterButtonsSetHidden(bool hidden, double width)
{
    for (Button *button : {&bold, &italics, &underline})
        button->hidden = hidden || width < styleWidth;
    color.hidden = hidden || width < colorWidth;
    font.hidden = hidden || width < fontWidth;
}

void QJToolbarState::characterButtonsSetEnabled(bool enabled)
{
    for (Button *button : {&bold, &italics, &underline, &font, &color})
        button->enabled = enabled;
}

void QJToolbarState::paragraphButtonsSetHidden(bool hidden)
{
    for (Button *button : {&alignLeft, &alignCenter, &alignRight, &list, &html})
        button->hidden = hidden;
}

void QJToolbarState::paragraphButtonsSetEnabled(bool enabled)
{
    for (Button *button : {&alignLeft, &alignCenter, &alignRight, &list, &html})
        button->enabled = enabled;
}
