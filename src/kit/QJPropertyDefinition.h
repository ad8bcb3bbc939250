#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// A read-only view of one property definition dictionary: a block's
// "customItems" entry or a row of a built-in definition resource. It answers
// each key with its default when the key is absent and says which kind of value
// a key asks for; it computes nothing (colours, links, math, fetched content and
// derived images are made by their own users).
class QJPropertyDefinition
{
public:
    // Only a dictionary is a definition; every other entry is ignored by readers.
    static std::optional<QJPropertyDefinition> fromValue(const QVariant &entry);
    explicit QJPropertyDefinition(const QVariantMap &dictionary);

    const QVariantMap &dictionary() const { return m_dictionary; }
    // The raw value of a key; an invalid QVariant when absent.
    QVariant value(const QString &key) const;

    // The node key path of a property id: "" for none or "", the text between
    // the first and second "###" when there is one, else "custom.<id>".
    static QString keyPathForID(const QString &identifier);
    // Whether a property id holds "###", naming a node field rather than a
    // custom value.
    static bool namesField(QStringView identifier);

    // "id", or a null QString when absent or not text (the node's nid stands in).
    QString identifier() const;
    QString keyPath() const { return keyPathForID(identifier()); }
    QString title() const;
    QString type() const;
    QString units() const;       // "" when absent
    QString toolTip() const;
    QString trueValue() const;   // "True" when absent
    QString falseValue() const;  // "False" when absent
    QString prefix() const;      // "#" when absent
    QString remoteURL() const;
    QString endpoint() const;

    int minimum() const;   // "min", 0
    int maximum() const;   // "max", 100
    int ticks() const;     // 0
    int increment() const; // 1
    bool snap() const;     // NO
    bool round() const;    // YES

    // Control types. The inspector shows a row only for the first ten.
    enum class Kind { Slider, Number, Checkbox, Color, Input, Select, Image, Link, Info, Divider, Math, Rest,
                      ImageTransform, Other };
    Kind kind() const;
    bool hasInspectorRow() const;
    // "InfoSlider" ... "InfoRule" for a row type, else a null QString.
    QString inspectorNib() const;

    // The clear value: "clearValue" when given, else one by type.
    enum class ClearKind { Given, Zero, No, Grey, EmptyText, EmptyLink, None };
    ClearKind clearKind() const;
    // The value for every kind except EmptyLink, whose value (a link with an
    // empty href, not internal) is the host's link type; invalid for None.
    QVariant clearValue() const;

    // Select choices: one per dictionary entry of "items", in order.
    QStringList selectTitles() const;   // "Untitled" for an item without "title"
    QVariantList selectValues() const;  // "" for an item without "value"

    // Enable condition: always enabled when the id is none or "".
    QString enableIdentifier() const;
    QString enableKeyPath() const { return keyPathForID(enableIdentifier()); }
    QVariant enableValue() const;
    bool hasEnableCondition() const { return !enableIdentifier().isEmpty(); }

    // Inspector groups.
    enum class GroupKind { Default, Hidden, BuiltIn, Named };
    GroupKind groupKind() const;
    // The title of a BuiltIn or Named group; null for Default and Hidden.
    QString groupTitle() const;
    // The default group's title: the block type's title, or "Unititled".
    static QString defaultGroupTitle(const QString &sliceTitle);

    // How "default" becomes the node's initial custom value.
    enum class InitialKind {
        None,             // no id or no "default": nothing is stored
        ColourFromText,   // the host parses "default" as an HTML colour; black when it cannot
        LinkFromText,     // a link with href "default", not internal
        Unchanged,        // "default" as it is
        DefinitionItself  // math, rest and image-transform store the definition dictionary itself
    };
    InitialKind initialKind() const;
    QVariant defaultValue() const;

    // Escaping of a string value written by a template. "js" is its own kind.
    enum class Encoding { None, PHP, JS, File, HTML, HTMLAttribute, XML };
    Encoding encoding() const;

    // Computed numbers.
    enum class MathOperator { Plus, Minus, Times, Divide, Increment, Decrement, Invalid };
    MathOperator mathOperator() const;
    QVariant argument1() const; // "arg1", integer 0 when absent
    QVariant argument2() const; // "arg2", integer 0 when absent
    // Nested "math" definitions deeper than this compute 0, so a cycle ends.
    static constexpr int maximumMathDepth = 32;

    // Derived-image settings; absent keys keep the image layer's defaults.
    enum class ImageFormat { Original, JPG, PNG };
    struct ImageTransform {
        QString imageID;            // null: no image
        int scaleMode = 0;
        double scale = 100;
        bool maxWidthEnable = true;
        bool maxHeightEnable = false;
        double maxWidth = 2000;
        double maxHeight = 2000;
        double rotation = 0;
        double borderWidth = 0;
        QString borderColor;        // null: opaque black
        double shadowOpacity = 0;
        QString shadowColor;        // null: opaque black
        double shadowBlur = 5;
        double shadowOffsetX = 0;
        double shadowOffsetY = 3;
        ImageFormat format = ImageFormat::Original;
        int quality = 70;
        QString fileName;           // the property id when absent or ""
    };
    ImageTransform imageTransform() const;

private:
    QString text(const QString &key) const;
    int integer(const QString &key, int fallback) const;
    double real(const QString &key, double fallback) const;
    bool boolean(const QString &key, bool fallback) const;

    QVariantMap m_dictionary;
};
