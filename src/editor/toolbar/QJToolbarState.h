#pragma once

#include <QString>

// What the toolbar shows, as a pure function of what it reads from the
// editor: the selected block, the picked element, the in-place editing flag,
// the edited text's attributes and the toolbar's width. The toolbar widget
// only copies the answer onto its buttons, so every rule is checked here
// without a display.
class QJToolbarState
{
public:
    // A node's capabilities as the toolbar reads them; `present` false is a
    // null node, for which every test answers false.
    struct Node
    {
        bool present = false;
        bool editable = false;
        bool locked = false;
        bool hidden = false;
        bool deleteable = false;
        bool clearable = false;
        bool cloudable = false;
        bool clouded = false;
        bool linkable = false;
        bool hasLink = false;
        bool styleable = false;
        QString cloudTitle; // null when the node has none
        bool lockable() const { return present && !editable; }
    };

    // Paragraph alignments as the text attributes carry them.
    enum Alignment { AlignLeft = 0, AlignRight = 1, AlignCenter = 2, AlignJustified = 3, AlignNatural = 4 };

    // The edited text's attributes at the selection (the typing attributes
    // for an empty selection); all off without a text view.
    struct Text
    {
        bool hasTextView = false;
        int selectedLength = 0;
        bool bold = false;
        bool italic = false;
        bool underlined = false;
        int alignment = AlignNatural;
    };

    struct Input
    {
        Node selection;
        Node pick;
        bool editing = false;
        Text text;
        double width = 0;
    };

    // One button: its flags, pictures (plain and pressed) and, where it has
    // them, title and tag.
    struct Button
    {
        bool hidden = false;
        bool enabled = false;
        bool on = false;
        QString image;
        QString alternateImage;
        QString title;
        int tag = 0;
        bool operator==(const Button &) const = default;
    };

    // The font-manager traits the bold and italic buttons apply on a click.
    static constexpr int addBoldTrait = 2;
    static constexpr int removeBoldTrait = 4;
    static constexpr int addItalicTrait = 1;
    static constexpr int removeItalicTrait = 16777216;

    // The widths from which bold/italic/underline, colour and font show.
    static constexpr double styleWidth = 789;
    static constexpr double colorWidth = 834;
    static constexpr double fontWidth = 880;
    // Wider than this, the background carries the side bars.
    static constexpr double sideBarWidth = 815;

    // The block group.
    Button lock, hide, save;
    Button edit, cloud, cloudRefresh, cloudGoto, cloudTitle, deleteButton;
    Button addLink, removeLink;
    // The character group.
    Button bold, italics, underline, font, color;
    // The paragraph group.
    Button alignLeft, alignCenter, alignRight, list, html;

    // Each update computes its own buttons, so a refresh can run one alone
    // (a width crossing re-runs only the character buttons).
    void updateLockButton(const Input &input);
    void updateEditButton(const Input &input);
    void updateLinkButtons(const Input &input);
    void updateCharacterButtons(const Input &input);
    void updateParagraphButtons(const Input &input);

    // Every button from one input.
    static QJToolbarState stateFor(const Input &input);

    // Whether a width change from `previous` (negative: none yet) to `now`
    // crosses a threshold of the character buttons.
    static bool crossesCharacterThreshold(double previous, double now);

private:
    void characterButtonsSetHidden(bool hidden, double width);
    void characterButtonsSetEnabled(bool enabled);
    void paragraphButtonsSetHidden(bool hidden);
    void paragraphButtonsSetEnabled(bool enabled);
};
