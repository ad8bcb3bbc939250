/*
 * Reads one property definition, a map taken from a block's definition, through typed accessors.
 * Each accessor has its own fallback for a missing or wrong-typed value. The "type" text picks a
 * `Kind` from a fixed table, which also gives the inspector row name. The kind in turn decides the
 * clear value and how the initial value is formed. Identifiers holding "###" name a field whose
 * key path is the text after the first separator. Those paths are cached per thread. The select,
 * group, enable, encoding, math and image-transform readers each interpret their own keys of the
 * same map.
 */
#include "kit/QJPropertyDefinition.h"

#include "foundation/QJValueReader.h"

#include <QColor>
#include <QHash>

namespace {

const QString separator = QStringLiteral("###");

// Where "###" starts at or after from, or -1. Every configured key of every
// block comes through here; a plain loop over these short texts costs less
// than setting up a general search for the separator.
qsizetype separatorAt(QStringView text, qsizetype from)
{
    // The bound `at + 3 <= size` keeps the two look-ahead reads inside the text. Example: in
    // "a###b" (size 5) the match is at 1. A text shorter than three characters answers -1 without
    // reading.
    for (qsizetype at = from; at + 3 <= text.size(); ++at) {
        if (text[at] == u'#' && text[at + 1] == u'#' && text[at + 2] == u'#')
            return at;
    }
    return -1;
}

// One row of the type table. The nib is the inspector row's name, and null means the kind has no
// inspector row.
struct KindName {
    const char *type;
    QJPropertyDefinition::Kind kind;
    const char *nib;
};

// The ten inspector row types come first; the others are computed by templates.
const KindName kindNames[] = {
    {"slider", QJPropertyDefinition::Kind::Slider, "InfoSlider"},
    {"number", QJPropertyDefinition::Kind::Number, "InfoNumber"},
    {"checkbox", QJPropertyDefinition::Kind::Checkbox, "InfoCheckbox"},
    {"color", QJPropertyDefinition::Kind::Color, "InfoColor"},
    {"input", QJPropertyDefinition::Kind::Input, "InfoText"},
    {"select", QJPropertyDefinition::Kind::Select, "InfoSelect"},
    {"image", QJPropertyDefinition::Kind::Image, "InfoImage"},
    {"link", QJPropertyDefinition::Kind::Link, "InfoLink"},
    {"info", QJPropertyDefinition::Kind::Info, "InfoField"},
    {"divider", QJPropertyDefinition::Kind::Divider, "InfoRule"},
    {"math", QJPropertyDefinition::Kind::Math, nullptr},
    {"rest", QJPropertyDefinition::Kind::Rest, nullptr},
    {"imageTransform", QJPropertyDefinition::Kind::ImageTransform, nullptr},
};

// Matches exactly and case-sensitively in table order. An unknown or missing type answers null,
// which callers turn into `Kind::Other` or no nib.
const KindName *kindNameFor(const QString &type)
{
    for (const KindName &entry : kindNames) {
        if (type == QLatin1String(entry.type))
            return &entry;
    }
    return nullptr;
}

QString textOf(const QVariant &value)
{
    // Only a string-typed value counts as text. A number such as 5 or a bool reads as a null
    // string, as does a missing key.
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

// keyPathForID's answer, worked out.
QString computedKeyPath(const QString &identifier)
{
    // Examples: "title" has no separator and gives "custom.title". "x###color###y" gives "color",
    // the text between the first two separators. "x###color" gives "color", and "x###" gives
    // nothing after the separator.
    const qsizetype first = separatorAt(identifier, 0);
    if (first < 0)
        return QStringLiteral("custom.") + identifier;
    const qsizetype start = first + separator.size();
    const qsizetype second = separatorAt(identifier, start);
    return second < 0 ? identifier.mid(start) : identifier.mid(start, second - start);
}

} // namespace

std::optional<QJPropertyDefinition> QJPropertyDefinition::fromValue(const QVariant &entry)
{
    // A list, a string or an invalid value yields no definition, so callers can skip malformed
    // entries.
    if (entry.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return QJPropertyDefinition(entry.toMap());
}

QJPropertyDefinition::QJPropertyDefinition(const QVariantMap &dictionary)
    : m_dictionary(dictionary)
{
}

QVariant QJPropertyDefinition::value(const QString &key) const
{
    // A missing key answers an invalid QVariant.
    return m_dictionary.value(key);
}

bool QJPropertyDefinition::namesField(QStringView identifier)
{
    // True when "###" occurs anywhere, including at the very start.
    return separatorAt(identifier, 0) >= 0;
}

QString QJPropertyDefinition::keyPathForID(const QString &identifier)
{
    // An empty identifier answers an empty, non-null text and never enters the cache.
    if (identifier.isEmpty())
        return QStringLiteral("");
    // Every block of a page names the same few keys, and each key's path is
    // asked for more than once while the block is built: a path found once is
    // handed out again, shared, rather than cut or joined anew. Documents may
    // name any number of keys, so the memory is let go when it grows large.
    thread_local QHash<QString, QString> found;
    // The table is per thread, so it is read and written without a lock.
    if (const auto it = found.constFind(identifier); it != found.constEnd())
        return *it;
    // The table is cleared whole once it holds 4096 entries, so it never exceeds 4096. The next
    // 4096 distinct keys are computed afresh.
    if (found.size() >= 4096)
        found.clear();
    const QString keyPath = computedKeyPath(identifier);
    found.insert(identifier, keyPath);
    return keyPath;
}

QString QJPropertyDefinition::text(const QString &key) const
{
    return textOf(m_dictionary.value(key));
}

int QJPropertyDefinition::integer(const QString &key, int fallback) const
{
    // Whatever `intValue` declines to read as an integer gives the fallback.
    return QJValueReader::intValue(m_dictionary.value(key)).value_or(fallback);
}

double QJPropertyDefinition::real(const QString &key, double fallback) const
{
    const QVariant value = m_dictionary.value(key);
    // Numbers are read as doubles and bools as 1 or 0. Any other value, including a missing one,
    // gives the fallback.
    if (QJValueReader::isNumber(value))
        return value.toDouble();
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    return fallback;
}

bool QJPropertyDefinition::boolean(const QString &key, bool fallback) const
{
    return QJValueReader::boolValue(m_dictionary.value(key)).value_or(fallback);
}

QString QJPropertyDefinition::identifier() const { return text(QStringLiteral("id")); }
QString QJPropertyDefinition::title() const { return text(QStringLiteral("title")); }
QString QJPropertyDefinition::type() const { return text(QStringLiteral("type")); }
QString QJPropertyDefinition::toolTip() const { return text(QStringLiteral("toolTip")); }
QString QJPropertyDefinition::remoteURL() const { return text(QStringLiteral("remoteURL")); }
QString QJPropertyDefinition::endpoint() const { return text(QStringLiteral("endpoint")); }

QString QJPropertyDefinition::units() const
{
    const QString units = text(QStringLiteral("units"));
    // Only a missing or non-string value becomes "". A given empty text is kept as it is. The same
    // rule holds for trueValue, falseValue and prefix, whose defaults are "True", "False" and "#".
    return units.isNull() ? QStringLiteral("") : units;
}

QString QJPropertyDefinition::trueValue() const
{
    const QString value = text(QStringLiteral("trueValue"));
    return value.isNull() ? QStringLiteral("True") : value;
}

QString QJPropertyDefinition::falseValue() const
{
    const QString value = text(QStringLiteral("falseValue"));
    return value.isNull() ? QStringLiteral("False") : value;
}

QString QJPropertyDefinition::prefix() const
{
    const QString value = text(QStringLiteral("prefix"));
    return value.isNull() ? QStringLiteral("#") : value;
}

int QJPropertyDefinition::minimum() const { return integer(QStringLiteral("min"), 0); }
// The slider defaults are 0 to 100, with 0 ticks and a step of 1. Snap is off and rounding is on
// unless the definition says otherwise.
int QJPropertyDefinition::maximum() const { return integer(QStringLiteral("max"), 100); }
int QJPropertyDefinition::ticks() const { return integer(QStringLiteral("ticks"), 0); }
int QJPropertyDefinition::increment() const { return integer(QStringLiteral("increment"), 1); }
bool QJPropertyDefinition::snap() const { return boolean(QStringLiteral("snap"), false); }
bool QJPropertyDefinition::round() const { return boolean(QStringLiteral("round"), true); }

QJPropertyDefinition::Kind QJPropertyDefinition::kind() const
{
    const KindName *entry = kindNameFor(type());
    return entry ? entry->kind : Kind::Other;
}

bool QJPropertyDefinition::hasInspectorRow() const
{
    // True only for the ten inspector kinds that have a row name. Math, rest, image transforms and
    // unknown types have none.
    return !inspectorNib().isNull();
}

QString QJPropertyDefinition::inspectorNib() const
{
    const KindName *entry = kindNameFor(type());
    return entry && entry->nib ? QString::fromLatin1(entry->nib) : QString();
}

QJPropertyDefinition::ClearKind QJPropertyDefinition::clearKind() const
{
    // The mere presence of "clearValue", even holding a null, overrides every kind-based choice.
    if (m_dictionary.contains(QStringLiteral("clearValue")))
        return ClearKind::Given;
    switch (kind()) {
    case Kind::Slider:
    case Kind::Number:
    case Kind::Select:
        return ClearKind::Zero;
    case Kind::Checkbox:
        return ClearKind::No;
    case Kind::Color:
        return ClearKind::Grey;
    case Kind::Input:
        return ClearKind::EmptyText;
    case Kind::Link:
        return ClearKind::EmptyLink;
    default:
        return ClearKind::None;
    }
}

QVariant QJPropertyDefinition::clearValue() const
{
    switch (clearKind()) {
    case ClearKind::Given:
        return m_dictionary.value(QStringLiteral("clearValue"));
    case ClearKind::Zero:
        return QVariant(0);
    case ClearKind::No:
        return QVariant(false);
    case ClearKind::Grey:
        // Grey is 0.75 on each channel, fully opaque.
        return QVariant(QColor::fromRgbF(0.75f, 0.75f, 0.75f, 1.0f));
    case ClearKind::EmptyText:
        return QVariant(QStringLiteral(""));
    // A link and a kind with no clear value both answer an invalid QVariant. Only `clearKind`
    // tells them apart.
    case ClearKind::EmptyLink:
    case ClearKind::None:
        break;
    }
    return QVariant();
}

QStringList QJPropertyDefinition::selectTitles() const
{
    QStringList titles;
    const QVariantList items = m_dictionary.value(QStringLiteral("items")).toList();
    for (const QVariant &item : items) {
        // Non-map items are skipped here and in `selectValues` alike, so titles and values stay at
        // matching indexes. Example: items [map, 3, map] give two titles and two values.
        if (item.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariant title = item.toMap().value(QStringLiteral("title"));
        // A missing title becomes "Untitled". A present non-text title is converted with
        // `toString`, so 3 shows as "3".
        titles << (title.isValid() ? title.toString() : QStringLiteral("Untitled"));
    }
    return titles;
}

QVariantList QJPropertyDefinition::selectValues() const
{
    QVariantList values;
    const QVariantList items = m_dictionary.value(QStringLiteral("items")).toList();
    for (const QVariant &item : items) {
        if (item.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariant value = item.toMap().value(QStringLiteral("value"));
        // A missing value becomes "", so every kept item still contributes one entry.
        values << (value.isValid() ? value : QVariant(QStringLiteral("")));
    }
    return values;
}

QString QJPropertyDefinition::enableIdentifier() const
{
    const QVariant enable = m_dictionary.value(QStringLiteral("enable"));
    // "enable" must be a map. Its "id" counts only when it is a string, and otherwise the answer
    // is null.
    if (enable.typeId() != QMetaType::QVariantMap)
        return QString();
    return textOf(enable.toMap().value(QStringLiteral("id")));
}

QVariant QJPropertyDefinition::enableValue() const
{
    const QVariant enable = m_dictionary.value(QStringLiteral("enable"));
    if (enable.typeId() != QMetaType::QVariantMap)
        return QVariant();
    return enable.toMap().value(QStringLiteral("value"));
}

QJPropertyDefinition::GroupKind QJPropertyDefinition::groupKind() const
{
    const QString group = text(QStringLiteral("group"));
    // A missing or non-string group is the default group. A given empty text is Named.
    if (group.isNull())
        return GroupKind::Default;
    // Only these two spellings hide the property. "HIDDEN" falls through to Named.
    if (group == QLatin1String("hidden") || group == QLatin1String("Hidden"))
        return GroupKind::Hidden;
    return group.contains(separator) ? GroupKind::BuiltIn : GroupKind::Named;
}

QString QJPropertyDefinition::groupTitle() const
{
    switch (groupKind()) {
    case GroupKind::BuiltIn:
        // Example: group "x###Layout###y" gets the title "Layout", taken the same way as a key
        // path.
        return keyPathForID(text(QStringLiteral("group")));
    case GroupKind::Named:
        return text(QStringLiteral("group"));
    case GroupKind::Default:
    case GroupKind::Hidden:
        break;
    }
    return QString();
}

QString QJPropertyDefinition::defaultGroupTitle(const QString &sliceTitle)
{
    // The misspelling is the title the library has always shown for this group.
    return sliceTitle.isNull() ? QStringLiteral("Unititled") : sliceTitle;
}

QVariant QJPropertyDefinition::defaultValue() const
{
    return m_dictionary.value(QStringLiteral("default"));
}

QJPropertyDefinition::InitialKind QJPropertyDefinition::initialKind() const
{
    // A definition without a text id never gets an initial value, whatever its kind.
    if (identifier().isNull())
        return InitialKind::None;
    switch (kind()) {
    case Kind::Math:
    case Kind::Rest:
    case Kind::ImageTransform:
        // The computed kinds take the definition itself as their value, even without a "default".
        return InitialKind::DefinitionItself;
    default:
        break;
    }
    const QVariant value = defaultValue();
    if (!value.isValid())
        return InitialKind::None;
    switch (kind()) {
    case Kind::Color:
        return InitialKind::ColourFromText;
    case Kind::Link:
        // A colour is built from its default of any type. A link needs a text default, and any
        // other default type gives none.
        return value.typeId() == QMetaType::QString ? InitialKind::LinkFromText : InitialKind::None;
    default:
        return InitialKind::Unchanged;
    }
}

QJPropertyDefinition::Encoding QJPropertyDefinition::encoding() const
{
    // Matched exactly and case-sensitively. "html", an unknown name or a missing key give `None`.
    const QString encode = text(QStringLiteral("encode"));
    if (encode == QLatin1String("php"))
        return Encoding::PHP;
    if (encode == QLatin1String("js"))
        return Encoding::JS;
    if (encode == QLatin1String("file"))
        return Encoding::File;
    if (encode == QLatin1String("HTML"))
        return Encoding::HTML;
    if (encode == QLatin1String("HTMLAttribute"))
        return Encoding::HTMLAttribute;
    if (encode == QLatin1String("XML"))
        return Encoding::XML;
    return Encoding::None;
}

QJPropertyDefinition::MathOperator QJPropertyDefinition::mathOperator() const
{
    const QString name = text(QStringLiteral("operator"));
    if (name == QLatin1String("+"))
        return MathOperator::Plus;
    if (name == QLatin1String("-"))
        return MathOperator::Minus;
    if (name == QLatin1String("*"))
        return MathOperator::Times;
    if (name == QLatin1String("/"))
        return MathOperator::Divide;
    if (name == QLatin1String("++"))
        return MathOperator::Increment;
    if (name == QLatin1String("--"))
        return MathOperator::Decrement;
    // Any other text, such as "**" or a missing operator, is Invalid.
    return MathOperator::Invalid;
}

QVariant QJPropertyDefinition::argument1() const
{
    // 0 applies only when the key is absent. A present key answers its stored value even when that
    // value is not a number.
    return m_dictionary.value(QStringLiteral("arg1"), QVariant(0));
}

QVariant QJPropertyDefinition::argument2() const
{
    return m_dictionary.value(QStringLiteral("arg2"), QVariant(0));
}

QJPropertyDefinition::ImageTransform QJPropertyDefinition::imageTransform() const
{
    ImageTransform settings;
    settings.imageID = text(QStringLiteral("imageID"));
    // Every numeric and boolean field starts from the struct's own default, and only values the
    // readers accept replace it.
    settings.scaleMode = integer(QStringLiteral("imageScaleMode"), settings.scaleMode);
    settings.scale = real(QStringLiteral("imageScale"), settings.scale);
    settings.maxWidthEnable = boolean(QStringLiteral("imageMaxWidthEnable"), settings.maxWidthEnable);
    settings.maxHeightEnable = boolean(QStringLiteral("imageMaxHeightEnable"), settings.maxHeightEnable);
    settings.maxWidth = real(QStringLiteral("imageMaxWidth"), settings.maxWidth);
    settings.maxHeight = real(QStringLiteral("imageMaxHeight"), settings.maxHeight);
    settings.rotation = real(QStringLiteral("imageRotation"), settings.rotation);
    settings.borderWidth = real(QStringLiteral("imageBorderWidth"), settings.borderWidth);
    settings.borderColor = text(QStringLiteral("imageBorderColor"));
    settings.shadowOpacity = real(QStringLiteral("imageShadowOpacity"), settings.shadowOpacity);
    settings.shadowColor = text(QStringLiteral("imageShadowColor"));
    settings.shadowBlur = real(QStringLiteral("imageShadowBlur"), settings.shadowBlur);
    settings.shadowOffsetX = real(QStringLiteral("imageShadowOffsetX"), settings.shadowOffsetX);
    settings.shadowOffsetY = real(QStringLiteral("imageShadowOffsetY"), settings.shadowOffsetY);
    const QString format = text(QStringLiteral("imageFormat"));
    // The format matches "jpg" or "png" in any letter case. Any other text leaves the struct's
    // default format.
    if (format.compare(QLatin1String("JPG"), Qt::CaseInsensitive) == 0)
        settings.format = ImageFormat::JPG;
    else if (format.compare(QLatin1String("PNG"), Qt::CaseInsensitive) == 0)
        settings.format = ImageFormat::PNG;
    settings.quality = integer(QStringLiteral("imageQuality"), settings.quality);
    const QString fileName = text(QStringLiteral("imageFilename"));
    // A missing or empty file name falls back to the definition's id, which may itself be null.
    settings.fileName = fileName.isEmpty() ? identifier() : fileName;
    return settings;
}
