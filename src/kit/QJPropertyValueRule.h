#pragma once

#include "kit/QJPropertyDefinition.h"

#include <QString>
#include <QVariant>

#include <optional>

// Which values one property can take when a page file gives them, and the
// value the node then keeps. A value the property cannot take is never
// stored: a template writes a property's value into a tag name, an attribute
// or a CSS rule, so a value of the wrong kind would shape markup the block
// never meant to write.
class QJPropertyValueRule
{
public:
    explicit QJPropertyValueRule(const QJPropertyDefinition &definition);

    // The value as the node keeps it (a colour's text as the colour, an
    // address as a link), or none when the property cannot take it.
    std::optional<QVariant> accepted(const QVariant &value) const;
    // What the property takes, in a page author's words: "one of 1 (Largest),
    // 2 (Large)", "a number from 0 to 100", "a colour such as #aa2200".
    QString takes() const;

    // A page file's value as its author wrote it: text quoted, numbers and
    // truth values plain, other kinds named.
    static QString describe(const QVariant &value);

private:
    QJPropertyDefinition m_definition;
};
