/*
 * Turns a dropped JSON block description into field values on a node. The drop's "cairn" object
 * carries an id, its properties and its children's properties. setProperties maps each key to a
 * key path and converts the value: text becomes styled text for the text field, and a
 * seven-character hex string becomes a colour. It sets the value only when the node's field table
 * or its custom properties allow that path and that value type, and it logs and skips every
 * refusal.
 */
#include "editor/views/QJJsonDrop.h"

#include "foundation/QJLog.h"
#include "foundation/QJStyledText.h"
#include "host/RMColor.h"
#include "nodes/QJNode.h"
#include "nodes/QJNodeFieldTable.h"

#include <QColor>
#include <QJsonArray>

namespace {

const QString separator = QStringLiteral("###");
const QString customPrefix = QStringLiteral("custom.");

// Fields a drop may set beyond the property-list form's: the text, and the
// item address and picture extension that link cloud content.
bool isDropField(const QString &name)
{
    return name == QLatin1String("attributedText") || name == QLatin1String("contentURLString")
        || name == QLatin1String("extension");
}

bool isNumber(const QVariant &value)
{
    // Double, LongLong and Int all count as numbers, whichever of them the reader produced.
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Int:
        return true;
    default:
        return false;
    }
}

bool isBool(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<bool>();
}

bool isString(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<QString>();
}

bool isColor(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<QColor>();
}

// Whether a value of the JSON reader fits a field of that kind as it is.
bool fitsKind(QJNodeFieldKind kind, const QVariant &value)
{
    switch (kind) {
    case QJNodeFieldKind::Int:
    case QJNodeFieldKind::Real:
        return isNumber(value);
    case QJNodeFieldKind::Bool:
        return isBool(value);
    case QJNodeFieldKind::String:
        return isString(value);
    case QJNodeFieldKind::Color:
        return isColor(value);
    case QJNodeFieldKind::StyledText:
        return value.metaType() == QMetaType::fromType<QJStyledText>();
    // Addresses from a drop would name files anywhere; links and other values
    // have no JSON form.
    case QJNodeFieldKind::URL:
    case QJNodeFieldKind::Link:
    case QJNodeFieldKind::Value:
        return false;
    }
    // Reached only for a kind outside the switch, which is refused.
    return false;
}

// A block's own property takes a value of the kind it holds, and a plain
// value (text, number, flag or colour) when it holds none yet.
bool fitsCustom(const QVariant &current, const QVariant &value)
{
    const bool plain = isString(value) || isNumber(value) || isBool(value) || isColor(value);
    if (!plain)
        return false;
    // A property not yet set has an invalid current value, so any plain value is taken.
    if (!current.isValid())
        return true;
    // Numbers and flags are interchangeable: a flag property takes 3, and a number property takes
    // true.
    if (isNumber(current) || isBool(current))
        return isNumber(value) || isBool(value);
    // Otherwise the types must match exactly, so a colour property refuses a string that did not
    // parse as a colour.
    return current.metaType() == value.metaType();
}

} // namespace

QString QJJsonDrop::cairnId(const QJsonObject &drop)
{
    const QJsonValue id = drop.value(QLatin1String("cairn")).toObject().value(QLatin1String("id"));
    // A missing or non-string id gives a null string.
    return id.isString() ? id.toString() : QString();
}

QJsonObject QJJsonDrop::properties(const QJsonObject &drop)
{
    return drop.value(QLatin1String("cairn")).toObject().value(QLatin1String("properties")).toObject();
}

QList<QJsonObject> QJJsonDrop::childProperties(const QJsonObject &drop)
{
    QList<QJsonObject> list;
    // Each child, in order, yields its properties object, or an empty object when it has none, so
    // the list lines up with the children.
    const QJsonArray children = drop.value(QLatin1String("cairn")).toObject().value(QLatin1String("children")).toArray();
    for (const QJsonValue &child : children)
        list.append(child.toObject().value(QLatin1String("properties")).toObject());
    return list;
}

QString QJJsonDrop::transformDraggedKey(const QString &memberName)
{
    // Example: "a###title###b" gives "title", "a###title" gives "title", and "width" gives
    // "custom.width".
    const qsizetype first = memberName.indexOf(separator);
    if (first < 0)
        return customPrefix + memberName;
    const qsizetype start = first + separator.size();
    const qsizetype second = memberName.indexOf(separator, start);
    return second < 0 ? memberName.mid(start) : memberName.mid(start, second - start);
}

QVariant QJJsonDrop::transformDraggedValue(const QVariant &value, const QString &keyPath)
{
    // A JSON null becomes an invalid value, which admittedValue then refuses.
    if (!value.isValid() || value.isNull())
        return QVariant();
    if (isString(value)) {
        const QString text = value.toString();
        if (keyPath == QLatin1String("attributedText"))
            return QVariant::fromValue(QJStyledText(text));
        // Only the seven-character #rrggbb form is tried; a string the colour parser rejects stays
        // a string.
        if (text.size() == 7 && text.startsWith(QLatin1Char('#'))) {
            const QColor color = RMColor::colorWithHTMLColorString(text);
            if (color.isValid())
                return color;
        }
    }
    return value;
}

std::optional<QVariant> QJJsonDrop::admittedValue(const QJNode &node, const QString &keyPath, const QVariant &value)
{
    const auto refuse = [&](const QString &why) -> std::optional<QVariant> {
        QJLog::log("jsonDrop", QStringLiteral("The dropped value for %1 is ignored: %2.").arg(keyPath, why));
        return std::nullopt;
    };
    if (!value.isValid())
        return refuse(QStringLiteral("it is none"));
    if (keyPath.startsWith(customPrefix)) {
        const QString identifier = keyPath.mid(customPrefix.size());
        // One plain name only: an empty id or a dotted one would reach past the property itself.
        if (identifier.isEmpty() || identifier.contains(QLatin1Char('.')))
            return refuse(QStringLiteral("a property id is one name"));
        if (!fitsCustom(node.custom().value(identifier), value))
            return refuse(QStringLiteral("the value's type does not fit the property"));
        return value;
    }
    // A dotted path names no field, so it is refused here too.
    const QJNodeField *field = keyPath.contains(QLatin1Char('.')) ? nullptr : node.fieldTable().field(keyPath);
    // The field must exist, be settable, and either belong to the property-list form or be one of
    // the three drop fields; so "attributedText" passes without being in that form.
    if (!field || !field->isSettable() || !(field->isPlistForm() || isDropField(keyPath)))
        return refuse(QStringLiteral("a drop may not set it"));
    if (!fitsKind(field->kind, value))
        return refuse(QStringLiteral("the value's type does not fit the field"));
    return value;
}

void QJJsonDrop::setProperties(QJNode &node, const QJsonObject &properties)
{
    // Each key is handled on its own; a refused key is logged and skipped while the rest still
    // apply.
    for (auto it = properties.begin(); it != properties.end(); ++it) {
        const QString keyPath = transformDraggedKey(it.key());
        // A name after "###" is one field: a dotted path would walk into other objects.
        if (it.key().contains(separator) && keyPath.contains(QLatin1Char('.'))) {
            QJLog::log("jsonDrop", QStringLiteral("The dropped value for %1 is ignored: a drop sets single fields.").arg(keyPath));
            continue;
        }
        // toVariant gives the reader's own type, which the conversions and kind checks below rely
        // on.
        const QVariant value = transformDraggedValue(it.value().toVariant(), keyPath);
        if (const auto admitted = admittedValue(node, keyPath, value))
            node.setValueForKeyPath(*admitted, keyPath);
    }
}
