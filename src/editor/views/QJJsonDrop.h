#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

class QJNode;

// Blocks described as JSON by other programs:
//   {"cairn": {"id": …, "properties": {…}, "children": [{"properties": {…}}, …]}}
// A member of the wrong JSON type counts as absent. Member names become key
// paths and values become node values; since the text comes from anywhere,
// only single field names a block's property list may set pass, with values
// of the field's type.
class QJJsonDrop
{
public:
    // "cairn"/"id"; null when absent or no string.
    static QString cairnId(const QJsonObject &drop);
    // "cairn"/"properties"; empty when absent.
    static QJsonObject properties(const QJsonObject &drop);
    // "cairn"/"children", each child's "properties" (empty for a child that is no object).
    static QList<QJsonObject> childProperties(const QJsonObject &drop);

    // The part after the first "###" (up to a second one), else "custom." and
    // the name.
    static QString transformDraggedKey(const QString &memberName);
    // A string under "attributedText" becomes styled text; a string of seven
    // characters starting with "#" a colour; anything else stays as read.
    // None for none.
    static QVariant transformDraggedValue(const QVariant &value, const QString &keyPath);
    // The value to store under the key path of the node, or none (logged)
    // when the key path names no field a drop may set or the value has
    // another type.
    static std::optional<QVariant> admittedValue(const QJNode &node, const QString &keyPath, const QVariant &value);
    // Sets every admitted member on the node.
    static void setProperties(QJNode &node, const QJsonObject &properties);
};
