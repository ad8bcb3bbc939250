/*
 * Holds a class's key-path fields, chained on a base table, along with the shared rules for
 * converting incoming values to a field kind, comparing values and describing them. Each table
 * copies its base's name map and adds its own fields over it, so a lookup by name is a single map
 * access. fields() walks the base first and then the table's own fields.
 */
#include "nodes/QJNodeFieldTable.h"
#include "foundation/QJStyledText.h"

#include "foundation/NSString.h"
#include "foundation/QJVariantKind.h"
#include "host/RMColor.h"
#include "host/RWLink.h"
#include "foundation/QJValueReader.h"

#include <QColor>
#include <QUrl>

QJNodeFieldTable::QJNodeFieldTable(const QJNodeFieldTable *base, std::vector<QJNodeField> fields)
    : m_base(base), m_fields(std::move(fields))
{
    // Own fields are inserted over the copied base entries, so an own field replaces a base field
    // of the same name. The base table must outlive this one, because the map holds its field
    // pointers.
    if (m_base)
        m_byName = m_base->m_byName;
    // In reverse, so that the first of two own fields of one name wins, as a
    // walk in order would find it.
    for (auto it = m_fields.crbegin(); it != m_fields.crend(); ++it)
        m_byName.insert(it->name, &*it);
}

const QJNodeField *QJNodeFieldTable::field(const QString &name) const
{
    // An unknown name gives a null pointer, the map's default value.
    return m_byName.value(name);
}

QList<const QJNodeField *> QJNodeFieldTable::fields() const
{
    // Base fields come first, recursively, then own fields in order. A name defined in both places
    // appears twice here, though field() finds only the own one.
    QList<const QJNodeField *> all = m_base ? m_base->fields() : QList<const QJNodeField *>();
    for (const QJNodeField &field : m_fields)
        all.append(&field);
    return all;
}

namespace {

bool isText(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<QString>();
}

// Booleans count as numbers here: a real field takes true as 1, and a flag
// set from 1 compares equal to true.
bool isNumeric(const QVariant &value)
{
    return QJVariantKind::of(value) == QJVariantKind::Boolean || QJVariantKind::isNumber(value);
}

bool isIntegral(const QVariant &value)
{
    // This counts anything not Real as integral; it is only consulted after both values passed
    // isNumeric.
    return QJVariantKind::of(value) != QJVariantKind::Real;
}

std::optional<QVariant> toURL(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QUrl>()) {
        const QUrl url = value.toUrl();
        return url.isValid() && !url.isEmpty() ? std::optional<QVariant>(url) : std::nullopt;
    }
    if (!isText(value))
        return std::nullopt;
    const QString text = value.toString();
    if (text.isEmpty())
        return std::nullopt;
    // Text starting with "file:" is parsed as a URL, while any other text is taken as a local
    // path, so "images/a.png" becomes a file URL. Empty text was refused above.
    const QUrl url = text.startsWith(QLatin1String("file:")) ? QUrl(text) : QUrl::fromLocalFile(text);
    return url.isValid() ? std::optional<QVariant>(url) : std::nullopt;
}

} // namespace

std::optional<QVariant> QJNodeFieldTable::convert(QJNodeFieldKind kind, const QVariant &value)
{
    switch (kind) {
    case QJNodeFieldKind::Int:
        if (const auto number = QJValueReader::intValue(value))
            return QVariant(*number);
        return std::nullopt;
    case QJNodeFieldKind::Bool:
        if (const auto flag = QJValueReader::boolValue(value))
            return QVariant(*flag);
        return std::nullopt;
    case QJNodeFieldKind::Real:
        // Text is parsed with NSString::doubleValue, and a boolean takes the numeric path, so true
        // becomes 1.0.
        if (isText(value))
            return QVariant(NSString::doubleValue(value.toString()));
        if (isNumeric(value))
            return QVariant(value.toDouble());
        return std::nullopt;
    case QJNodeFieldKind::String:
        // Only text is accepted; a number is refused rather than turned into a string.
        return isText(value) ? std::optional<QVariant>(value) : std::nullopt;
    case QJNodeFieldKind::StyledText:
        // Plain text stays accepted as unattributed styled text.
        if (value.metaType() == QMetaType::fromType<QJStyledText>())
            return value;
        return isText(value) ? std::optional<QVariant>(value) : std::nullopt;
    // The colour comes from a QColor or from an HTML colour string, and an invalid result refuses
    // the value.
    case QJNodeFieldKind::Color: {
        QColor color;
        if (value.metaType() == QMetaType::fromType<QColor>())
            color = value.value<QColor>();
        else if (isText(value))
            color = RMColor::colorWithHTMLColorString(value.toString());
        return color.isValid() ? std::optional<QVariant>(color) : std::nullopt;
    }
    case QJNodeFieldKind::URL:
        return toURL(value);
    case QJNodeFieldKind::Link:
        return value.metaType() == QMetaType::fromType<RWLink>() ? std::optional<QVariant>(value) : std::nullopt;
    case QJNodeFieldKind::Value:
        // A Value field never converts, so it never takes a value through convert.
        return std::nullopt;
    }
    return std::nullopt;
}

bool QJNodeFieldTable::isClearable(QJNodeFieldKind kind)
{
    switch (kind) {
    case QJNodeFieldKind::String:
    case QJNodeFieldKind::Color:
    case QJNodeFieldKind::URL:
    case QJNodeFieldKind::StyledText:
    case QJNodeFieldKind::Link:
        return true;
    case QJNodeFieldKind::Int:
    case QJNodeFieldKind::Bool:
    case QJNodeFieldKind::Real:
    case QJNodeFieldKind::Value:
        return false;
    }
    return false;
}

bool QJNodeFieldTable::valuesEqual(const QVariant &a, const QVariant &b)
{
    // Two invalid values are equal, while an invalid value and a valid one are not.
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    // Two values of one type compare as that type does, numbers too: a
    // stored value is most often checked against one of its own kind, and
    // converting both to a wider number first would answer the same.
    if (a.metaType() == b.metaType())
        return a == b;
    // Int 1 and bool true both count as integral and compare as 1 == 1, so they are equal. Int 2
    // and double 2.5 compare as doubles, 2.0 against 2.5, so they are not.
    if (isNumeric(a) && isNumeric(b)) {
        if (isIntegral(a) && isIntegral(b))
            return a.toLongLong() == b.toLongLong();
        return a.toDouble() == b.toDouble();
    }
    // Other mixed types fall back to QVariant's own comparison.
    return a == b;
}

QString QJNodeFieldTable::describe(const QVariant &value)
{
    if (!value.isValid())
        return QStringLiteral("(null)");
    const QMetaType type = value.metaType();
    if (type == QMetaType::fromType<bool>())
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (type == QMetaType::fromType<QColor>())
        return RMColor::htmlColorString(value.value<QColor>());
    if (type == QMetaType::fromType<QUrl>())
        return value.toUrl().toString();
    if (type == QMetaType::fromType<RWLink>())
        return value.value<RWLink>().href();
    if (value.canConvert<QString>())
        return value.toString();
    // A value that cannot become text is shown as its type name in angle brackets.
    return QStringLiteral("<%1>").arg(QString::fromLatin1(type.name()));
}
