#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <optional>
#include <vector>

class QJNode;

// The kind of value a node field holds, which decides what a key path may store
// in it. Value is for fields that are read by key path but never stored through
// one (maps, lists, tree links).
enum class QJNodeFieldKind { Int, Bool, Real, String, Color, URL, StyledText, Link, Value };

// One field reachable by key path: its name, kind, flags, and its plain getter
// and setter. The setter receives a value already converted to the field's kind,
// or an invalid QVariant to clear an object field.
struct QJNodeField
{
    enum Flag : unsigned {
        Settable = 1u << 0,  // a key path may store it
        PlistForm = 1u << 1, // a "default###" field of the block property-list form
    };

    QString name;
    QJNodeFieldKind kind = QJNodeFieldKind::Value;
    unsigned flags = 0;
    QVariant (*get)(const QJNode &node) = nullptr;
    void (*set)(QJNode &node, const QVariant &value) = nullptr;

    bool isSettable() const { return (flags & Settable) && set; }
    bool isPlistForm() const { return flags & PlistForm; }
};

// The key-path fields of one node class, chained to those of its base class.
// This is the whitelist of what outside text (bundles, templates, the global
// store, drops) may reach: a name that is not here, or not settable, is refused.
class QJNodeFieldTable
{
public:
    // The base table, if any, is complete and outlives this one.
    QJNodeFieldTable(const QJNodeFieldTable *base, std::vector<QJNodeField> fields);
    // The name index points into the table's own fields.
    QJNodeFieldTable(const QJNodeFieldTable &) = delete;
    QJNodeFieldTable &operator=(const QJNodeFieldTable &) = delete;

    // The class's own field first, then the base class's; none when unknown.
    const QJNodeField *field(const QString &name) const;
    // Every field of the class and its bases, the base class's first.
    QList<const QJNodeField *> fields() const;

    // The value in the field kind's stored form, or none when the kind does not
    // take it. Numbers and flags go through the one integer and boolean reader
    // (text included), real fields also read the leading decimal of a text,
    // colour fields parse HTML colour text, URL fields read text as a file path
    // (or as an address when it starts with "file:"). Strings take only text.
    static std::optional<QVariant> convert(QJNodeFieldKind kind, const QVariant &value);
    // Kinds whose field becomes none when cleared; numbers and flags have no none.
    static bool isClearable(QJNodeFieldKind kind);

    // Value equality as the key-path store compares: numbers by value, booleans
    // as 0 and 1, other values by their own equality; none equals only none.
    static bool valuesEqual(const QVariant &a, const QVariant &b);
    // A short text of a value for log lines; "(null)" for none.
    static QString describe(const QVariant &value);

private:
    const QJNodeFieldTable *m_base;
    std::vector<QJNodeField> m_fields;
    // Every name of the class and its bases, the class's own field winning:
    // page files, templates and the store name fields by text, once per key of
    // every block.
    QHash<QString, const QJNodeField *> m_byName;
};
