/*
 * Tests the toolbar's pure state rules: given a selected block, a picked element, an editing flag,
 * text-view details and the bar's width, stateFor yields each button's hidden, on and enabled
 * flags together with its title, tag and images. Helpers turn a state into a name-to-flag map and
 * build typical nodes, so each case lists only the buttons it decides. Further tests cover the
 * width thresholds that hide character buttons, the tags and pictures that follow text traits, and
 * which alignment button lights.
 */
#include "editor/toolbar/QJToolbarState.h"

#include <QMap>

#include <functional>

#include <gtest/gtest.h>

namespace {

using State = QJToolbarState;
using Input = QJToolbarState::Input;

// A button's flags as one word: "hidden", "on", "enabled" or "disabled".
QString flags(const State::Button &button)
{
    // Hidden outranks on, and on outranks enabled, so a hidden button reads "hidden" whatever its
    // other flags.
    if (button.hidden)
        return QStringLiteral("hidden");
    if (button.on)
        return QStringLiteral("on");
    return QLatin1String(button.enabled ? "enabled" : "disabled");
}

QMap<QString, QString> describe(const State &s)
{
    // Names map to the state's members, so the keys used in the cases must match these exactly.
    const QList<QPair<const char *, const State::Button *>> buttons = {
        {"lock", &s.lock},          {"hide", &s.hide},         {"save", &s.save},
        {"edit", &s.edit},          {"cloud", &s.cloud},       {"cloudRefresh", &s.cloudRefresh},
        {"cloudGoto", &s.cloudGoto}, {"cloudTitle", &s.cloudTitle}, {"delete", &s.deleteButton},
        {"addLink", &s.addLink},    {"removeLink", &s.removeLink}, {"bold", &s.bold},
        {"italics", &s.italics},    {"underline", &s.underline}, {"font", &s.font},
        {"color", &s.color},        {"left", &s.alignLeft},    {"center", &s.alignCenter},
        {"right", &s.alignRight},   {"list", &s.list},         {"html", &s.html}};
    QMap<QString, QString> out;
    for (const auto &[name, button] : buttons)
        out.insert(QLatin1String(name), flags(*button));
    // Titles are added under their own keys beside the flags.
    out.insert(QStringLiteral("edit.title"), s.edit.title);
    out.insert(QStringLiteral("delete.title"), s.deleteButton.title);
    out.insert(QStringLiteral("cloudTitle.text"), s.cloudTitle.title);
    return out;
}

State::Node block()
{
    // A block is present and deleteable only, so it can be locked, hidden, saved and deleted, but
    // not edited.
    State::Node node;
    node.present = true;
    node.deleteable = true;
    return node;
}

State::Node textElement()
{
    // A text element can be edited, clouded and styled but is neither linkable nor clearable.
    State::Node node;
    node.present = true;
    node.editable = true;
    node.cloudable = true;
    node.styleable = true;
    return node;
}

State::Node imageElement()
{
    State::Node node;
    node.present = true;
    node.editable = true;
    node.cloudable = true;
    node.linkable = true;
    node.clearable = true;
    return node;
}

struct Case
{
    const char *name;
    // Fills in an Input that starts with the defaults and a width of 1000.
    std::function<void(Input &)> setup;
    // Buttons not listed are left unchecked for that case.
    QMap<QString, QString> expected; // only the buttons the case is about
};

// The rules over the situations the editor meets, each checked on the
// buttons it decides.
TEST(QJToolbarState, ButtonsFollowSelectionPickEditingAndText)
{
    const QList<Case> cases = {
        {"nothing selected",
         [](Input &) {},
         {{"lock", "disabled"}, {"hide", "disabled"}, {"save", "disabled"}, {"edit", "disabled"},
          {"edit.title", "Edit"}, {"cloud", "disabled"}, {"cloudRefresh", "hidden"}, {"cloudGoto", "hidden"},
          {"cloudTitle", "hidden"}, {"delete", "disabled"}, {"delete.title", "Delete"}, {"bold", "hidden"},
          {"font", "hidden"}, {"color", "hidden"}, {"left", "hidden"}, {"html", "hidden"},
          {"addLink", "disabled"}, {"removeLink", "disabled"}}},
        // Hidden by the pick, enabled by the selection.
        {"block with an editable pick",
         [](Input &in) { in.selection = block(); in.pick = textElement(); },
         {{"lock", "hidden"}, {"hide", "hidden"}, {"save", "hidden"}, {"edit", "enabled"}, {"delete", "enabled"}}},
        {"block alone",
         [](Input &in) { in.selection = block(); },
         {{"lock", "enabled"}, {"hide", "enabled"}, {"save", "enabled"}, {"edit", "disabled"},
          {"delete", "enabled"}, {"delete.title", "Delete"}}},
        {"clearable pick",
         [](Input &in) { in.pick = imageElement(); },
         {{"delete", "enabled"}, {"delete.title", "Clear"}, {"addLink", "enabled"}, {"removeLink", "disabled"}}},
        {"image with a link",
         [](Input &in) { in.pick = imageElement(); in.pick.hasLink = true; },
         {{"addLink", "enabled"}, {"removeLink", "enabled"}}},
        {"editing",
         [](Input &in) { in.selection = block(); in.pick = textElement(); in.editing = true; },
         {{"edit.title", "Done"}, {"delete", "disabled"}, {"delete.title", "Delete"}, {"bold", "enabled"},
          {"font", "enabled"}, {"left", "on"}, {"center", "enabled"}, {"list", "enabled"}}},
        {"editing a clearable pick still reads Delete",
         [](Input &in) { in.pick = imageElement(); in.editing = true; },
         {{"delete", "disabled"}, {"delete.title", "Delete"}}},
        // The character group follows the cloud flag, the paragraph group does not.
        {"clouded text pick",
         [](Input &in) {
             in.pick = textElement();
             in.pick.clouded = true;
             in.pick.cloudTitle = QStringLiteral("News");
             // A clouded pick hides bold, colour and font even while editing, but leaves the
             // alignment buttons showing.
             in.editing = true;
         },
         {{"bold", "hidden"}, {"color", "hidden"}, {"font", "hidden"}, {"left", "on"}, {"right", "enabled"},
          {"cloud", "enabled"}, {"cloudRefresh", "disabled"}, {"cloudGoto", "disabled"}, {"cloudTitle", "disabled"},
          {"cloudTitle.text", "News"}}},
        {"clouded pick without a title",
         [](Input &in) { in.pick = imageElement(); in.pick.clouded = true; },
         {{"cloudTitle", "disabled"}, {"cloudTitle.text", ""}}},
        {"styleable pick, empty text selection",
         [](Input &in) { in.pick = textElement(); in.text.hasTextView = true; },
         {{"addLink", "disabled"}, {"removeLink", "disabled"}}},
        {"styleable pick, text selected",
         [](Input &in) { in.pick = textElement(); in.text.hasTextView = true; in.text.selectedLength = 3; },
         {{"addLink", "enabled"}, {"removeLink", "enabled"}}},
        {"styleable pick, no text view",
         [](Input &in) { in.pick = textElement(); in.text.selectedLength = 3; },
         {{"addLink", "disabled"}, {"removeLink", "disabled"}}},
    };
    for (const Case &c : cases) {
        Input input;
        // A width of 1000 is above every character threshold, so width hides nothing here.
        input.width = 1000;
        c.setup(input);
        const auto actual = describe(State::stateFor(input));
        // Only the listed buttons are compared; a missing key reads as an empty string.
        for (auto it = c.expected.cbegin(); it != c.expected.cend(); ++it)
            EXPECT_EQ(actual.value(it.key()), it.value()) << c.name << ": " << it.key().toStdString();
    }
}

// Which character buttons the width leaves visible; each threshold is wide enough.
TEST(QJToolbarState, WidthThresholdsHideCharacterButtons)
{
    struct WidthCase
    {
        double width;
        QString bold, color, font;
    };
    // Bold, italics and underline appear from 789, colour from 834 and font from 880, each at its
    // exact value.
    const QList<WidthCase> cases = {
        {788.9, "hidden", "hidden", "hidden"}, {789, "enabled", "hidden", "hidden"},
        {800, "enabled", "hidden", "hidden"},  {833, "enabled", "hidden", "hidden"},
        {834, "enabled", "enabled", "hidden"}, {879, "enabled", "enabled", "hidden"},
        {880, "enabled", "enabled", "enabled"}};
    for (const WidthCase &c : cases) {
        Input input;
        input.pick = textElement();
        input.editing = true;
        input.width = c.width;
        const State state = State::stateFor(input);
        EXPECT_EQ(flags(state.bold), c.bold) << c.width;
        EXPECT_EQ(flags(state.italics), c.bold) << c.width;
        EXPECT_EQ(flags(state.underline), c.bold) << c.width;
        EXPECT_EQ(flags(state.color), c.color) << c.width;
        EXPECT_EQ(flags(state.font), c.font) << c.width;
    }

    struct Crossing
    {
        double from, to;
        bool crosses;
    };
    // A change crosses only when the two widths fall on different sides of some threshold: 789 to
    // 833 stays between 789 and 834, and 834 to 833 crosses it.
    for (const Crossing &c : QList<Crossing>{{-1, 500, false}, {-1, 1000, true}, {700, 900, true}, {900, 700, true},
                                             {788, 789, true}, {789, 833, false}, {881, 2000, false},
                                             {834, 833, true}})
        EXPECT_EQ(State::crossesCharacterThreshold(c.from, c.to), c.crosses) << c.from << " -> " << c.to;
}

// The trait a click applies, the pictures of each state, and which alignment
// button a paragraph's alignment lights.
TEST(QJToolbarState, TraitTagsPicturesAndAlignment)
{
    Input input;
    input.pick = textElement();
    State plain = State::stateFor(input);
    EXPECT_EQ(plain.bold.tag, 2);
    EXPECT_EQ(plain.italics.tag, 1);
    EXPECT_EQ(plain.bold.image, "WTXBold.png");
    EXPECT_EQ(plain.bold.alternateImage, "WTXBoldPressed.png");

    // Positional fields: a text view, no selected length, three trait flags set and left
    // alignment.
    input.text = {true, 0, true, true, true, State::AlignLeft};
    State styled = State::stateFor(input);
    // With the trait set, the tag changes from the plain value, and the picture becomes the
    // Selected variant.
    EXPECT_EQ(styled.bold.tag, 4);
    EXPECT_EQ(styled.italics.tag, 16777216);
    EXPECT_TRUE(styled.underline.on);
    EXPECT_EQ(styled.bold.image, "WTXBoldSelected.png");
    EXPECT_EQ(styled.underline.image, "WTXUnderlineSelected.png");
    EXPECT_EQ(styled.italics.alternateImage, "WTXItalicPressed.png");

    struct Align
    {
        int alignment;
        bool left, center, right;
    };
    // Natural alignment lights left as left does, and justified lights none of the three.
    for (const Align &a : QList<Align>{{State::AlignLeft, true, false, false},
                                       {State::AlignNatural, true, false, false},
                                       {State::AlignCenter, false, true, false},
                                       {State::AlignRight, false, false, true},
                                       {State::AlignJustified, false, false, false}}) {
        input.text.alignment = a.alignment;
        const State state = State::stateFor(input);
        EXPECT_EQ(state.alignLeft.on, a.left) << a.alignment;
        EXPECT_EQ(state.alignCenter.on, a.center) << a.alignment;
        EXPECT_EQ(state.alignRight.on, a.right) << a.alignment;
        EXPECT_EQ(state.alignCenter.image, a.center ? "WTXCenterAlignSelected.png" : "WTXCenterAlign.png");
    }

    // The block pictures follow the selection's flags.
    input.selection = block();
    // A locked selection shows the lock's selected picture, while hide keeps its plain one.
    input.selection.locked = true;
    const State locked = State::stateFor(input);
    EXPECT_EQ(locked.lock.image, "button-lock-selected");
    EXPECT_EQ(locked.hide.image, "button-hide");
    EXPECT_EQ(locked.save.alternateImage, "button-save-selected");
}

} // namespace
