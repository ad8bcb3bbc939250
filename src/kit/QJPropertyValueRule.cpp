/*
 * Checks a value from a page file against one property definition's kind and turns it into the
 * value the node stores. It also puts into words what that kind takes. accepted switches on the
 * definition's kind. Numbers must be finite and inside min..max. Checkboxes take truth values or
 * numbers. Colour text is parsed into a QColor and addresses become links. Select values must
 * equal one item's value. Note and computed kinds take nothing. takes and describe build the
 * author-facing text: describe quotes strings, prints numbers plainly and names other kinds.
 */
#include "kit/QJPropertyValueRule.h"

#include "host/RMColor.h"
#include "host/RWLink.h"
#include "foundation/QJValueReader.h"

#include <QColor>

#include <cmath>

namespace {

// Only a real QString counts as text; a number or byte array that could convert to text does not.
bool isText(const QVariant &value)
{
    return value.typeId() == QMetaType::QString;
}

} // namespace

QJPropertyValueRule::QJPropertyValueRule(const QJPropertyDefinition &definition) : m_definition(definition)
{
}

std::optional<QVariant> QJPropertyValueRule::accepted(const QVariant &value) const
{
    using Kind = QJPropertyDefinition::Kind;
    switch (m_definition.kind()) {
    case Kind::Slider:
    case Kind::Number: {
        if (!QJValueReader::isNumber(value))
            return std::nullopt;
        // Example with the defaults 0 and 100: 42 and 100 pass because the bounds are inclusive,
        // while 101 and NaN fail. The integer bounds are compared as doubles.
        const double number = value.toDouble();
        if (!std::isfinite(number) || number < m_definition.minimum() || number > m_definition.maximum())
            return std::nullopt;
        // The value is kept as given, not converted to double, so an integer stays an integer.
        return value;
    }
    case Kind::Checkbox:
        // Numbers count as truth values here, and the value is kept unchanged rather than turned
        // into a bool.
        if (value.typeId() == QMetaType::Bool || QJValueReader::isNumber(value))
            return value;
        return std::nullopt;
    case Kind::Color: {
        // A value that is not text never reaches the parser. Text the parser cannot read gives an
        // invalid QColor, so the value is refused.
        const QColor colour = isText(value) ? RMColor::colorWithHTMLColorString(value.toString()) : QColor();
        return colour.isValid() ? std::optional<QVariant>(colour) : std::nullopt;
    }
    case Kind::Input:
        return isText(value) ? std::optional<QVariant>(value) : std::nullopt;
    case Kind::Select:
        // Numbers of different kinds are equal by value (2 and 2.0), as the
        // inspector finds the chosen item; text never equals a number.
        for (const QVariant &choice : m_definition.selectValues()) {
            if (isText(choice) == isText(value) && choice == value)
                return value;
        }
        // A select whose "items" hold no dictionaries has no values, so it accepts nothing.
        return std::nullopt;
    case Kind::Link:
        if (!isText(value))
            return std::nullopt;
        // The text becomes the href of a link marked not internal, the same kind of link a text
        // default becomes.
        return QVariant::fromValue(RWLink::initWithHREF(value.toString(), false));
    case Kind::Info:
    case Kind::Divider:
    case Kind::Math:
    case Kind::Rest:
    case Kind::ImageTransform:
        // These kinds hold notes or computed values, so a page file can give them nothing.
        return std::nullopt;
    case Kind::Image:
    case Kind::Other:
        // Pictures are checked where the page file's folder is known; a
        // property of no known type keeps whatever it is given.
        return value;
    }
    // Reached only for a kind value outside the listed cases; the value is then kept as given.
    return value;
}

QString QJPropertyValueRule::takes() const
{
    using Kind = QJPropertyDefinition::Kind;
    switch (m_definition.kind()) {
    case Kind::Slider:
    case Kind::Number:
        // Example: min 0 and max 100 give "a number from 0 to 100".
        return QStringLiteral("a number from %1 to %2").arg(m_definition.minimum()).arg(m_definition.maximum());
    case Kind::Checkbox:
        return QStringLiteral("true or false");
    case Kind::Color:
        return QStringLiteral("a colour such as #aa2200");
    case Kind::Input:
        return QStringLiteral("text");
    case Kind::Select: {
        const QVariantList values = m_definition.selectValues();
        if (values.isEmpty())
            return QStringLiteral("no value: the list has no choices");
        const QStringList titles = m_definition.selectTitles();
        QStringList choices;
        // Each choice pairs its value, as describe writes it, with its title. Values 1 and 2
        // titled Largest and Large give "one of 1 (Largest), 2 (Large)".
        for (qsizetype i = 0; i < values.size(); ++i)
            choices << QStringLiteral("%1 (%2)").arg(describe(values.at(i)), titles.value(i));
        return QStringLiteral("one of ") + choices.join(QStringLiteral(", "));
    }
    case Kind::Link:
        return QStringLiteral("an address as text");
    case Kind::Info:
    case Kind::Divider:
        return QStringLiteral("no value: it is a note in the block's settings");
    case Kind::Math:
    case Kind::Rest:
    case Kind::ImageTransform:
        return QStringLiteral("no value: the block computes it");
    case Kind::Image:
    case Kind::Other:
        break;
    }
    return QStringLiteral("any value");
}

QString QJPropertyValueRule::describe(const QVariant &value)
{
    // Kinds are named by their QMetaType id. Numbers are tested after the switch because several
    // ids count as numbers.
    switch (value.typeId()) {
    case QMetaType::QString:
        return QLatin1Char('"') + value.toString() + QLatin1Char('"');
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::QVariantList:
        return QStringLiteral("a list");
    case QMetaType::QVariantMap:
        return QStringLiteral("a dictionary");
    case QMetaType::QByteArray:
        return QStringLiteral("data");
    case QMetaType::QDateTime:
        return QStringLiteral("a date");
    default:
        break;
    }
    if (QJValueReader::isNumber(value))
        return QString::number(value.toDouble(), 'g', 12);
    return QStringLiteral("a value of no known kind");
}
