/*
 * Holds one box setting and moves it between CSS text, keyed archives and the block property-list
 * form, taking every key from the Spelling passed in so one struct serves every box. The sides
 * stay in their written order, and cssText reorders them through the tables below. decode accepts
 * two archive layouts, one with the advanced flag and an older one with an enable switch. encode
 * and decode run their callback at the same point, so the archive keeps one key order.
 */
#include "nodes/QJBoxSides.h"

#include "foundation/QJKeyedArchiver.h"
#include "foundation/QJKeyedUnarchiver.h"
#include "nodes/QJArchiveReads.h"
#include "nodes/QJNodeLiterals.h"

#include <algorithm>

namespace {

const QString kFieldPrefix = QStringLiteral("default###");

// The written index of each side in CSS order, clockwise from the top (or the
// top-left corner).
constexpr std::array<int, 4> widthsClockwise = {0, 3, 1, 2};  // Top, Right, Bottom, Left
// Written order is TopLeft, TopRight, BottomLeft, BottomRight; clockwise needs BottomRight (index
// 3) before BottomLeft (index 2).
constexpr std::array<int, 4> cornersClockwise = {0, 1, 3, 2}; // TopLeft, TopRight, BottomRight, BottomLeft

} // namespace

QStringList QJBoxSides::Spelling::names() const
{
    QStringList names;
    for (const char *name : {advanced, all, sides[0], sides[1], sides[2], sides[3]})
        names << QString::fromLatin1(name);
    return names;
}

bool QJBoxSides::hasEffect() const
{
    if (advanced)
        return std::any_of(sides.begin(), sides.end(), [](int side) { return side > 0; });
    return all > 0;
}

QString QJBoxSides::px(int value)
{
    return value == 0 ? QStringLiteral("0") : QString::number(value) + QLatin1String("px");
}

QString QJBoxSides::cssText(Shape shape) const
{
    if (!hasEffect())
        return QStringLiteral("");
    if (!advanced)
        return QJNodeLiterals::format(QJNodeLiterals::oneSide, {px(all)});
    // Example: written widths {1, 2, 3, 4} give the values 1px, 4px, 2px, 3px in that order.
    const std::array<int, 4> &order = shape == Shape::Corners ? cornersClockwise : widthsClockwise;
    return QJNodeLiterals::format(QJNodeLiterals::fourSides,
                                  {px(sides[order[0]]), px(sides[order[1]]), px(sides[order[2]]), px(sides[order[3]])});
}

void QJBoxSides::encode(QJKeyedArchiver &coder, const Spelling &spelling,
                        const std::function<void()> &afterFlag) const
{
    coder.encodeObject(QVariant(advanced), spelling.advanced);
    if (afterFlag)
        afterFlag();
    coder.encodeObject(QVariant(qint32(all)), spelling.all);
    for (int index = 0; index < 4; ++index)
        coder.encodeObject(QVariant(qint32(sides[index])), spelling.sides[index]);
}

void QJBoxSides::decode(QJKeyedUnarchiver &coder, const Spelling &spelling, const std::function<void()> &afterFlag)
{
    const auto readInt = [&coder](const char *key) { return QJArchiveReads::readInt(coder, key); };
    const std::optional<bool> flag = QJArchiveReads::readBool(coder, spelling.advanced);
    // This branch runs when the flag is present, or when the box has no older enable switch at
    // all, so a box without a switch is always read key by key.
    if (flag || !spelling.enable) {
        // Without a switch of older archives, absent keys keep their values;
        // with one, the flag's presence marks an archive that wrote every width.
        const bool keepAbsent = !spelling.enable;
        advanced = flag.value_or(advanced);
        if (afterFlag)
            afterFlag();
        all = readInt(spelling.all).value_or(keepAbsent ? all : 0);
        for (int index = 0; index < 4; ++index)
            sides[index] = readInt(spelling.sides[index]).value_or(keepAbsent ? sides[index] : 0);
        return;
    }
    // Older layout: a missing or off switch zeroes every side without reading them.
    const bool enabled = QJArchiveReads::readBool(coder, spelling.enable).value_or(false);
    for (int index = 0; index < 4; ++index)
        sides[index] = enabled ? readInt(spelling.sides[index]).value_or(0) : 0;
    if (afterFlag)
        afterFlag();
    // Example: sides {2, 2, 5, 2} give all = 5 and advanced = true; four equal sides give that
    // width and advanced = false, so an all-zero box reads as not advanced.
    all = *std::max_element(sides.begin(), sides.end());
    advanced = !std::all_of(sides.begin(), sides.end(), [&](int side) { return side == sides[0]; });
}

void QJBoxSides::writeForm(QVariantMap &form, const Spelling &spelling, const std::function<void()> &whenShown) const
{
    if (!hasEffect())
        return;
    if (whenShown)
        whenShown();
    // Not advanced: only the one width goes into the form, and the flag and the sides stay out.
    if (!advanced) {
        form.insert(kFieldPrefix + QLatin1StringView(spelling.all), all);
        return;
    }
    form.insert(kFieldPrefix + QLatin1StringView(spelling.advanced), true);
    for (int index = 0; index < 4; ++index)
        form.insert(kFieldPrefix + QLatin1StringView(spelling.sides[index]), sides[index]);
}
