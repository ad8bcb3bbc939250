/*
 * Implements a node's key-path access. Paths starting "custom." read and write entries of the
 * `custom` map, and every other path goes through a field table whose entries pair a name, a kind,
 * flags and getter and setter lambdas. The table and the box list are each built once from the
 * node's field and box X-macros, and toVariant and fromVariant turn unset objects into invalid
 * variants and back. Writes pass through settableTarget, then conversion and an equality check in
 * storeValue, or through clearValue for an empty URL. Only a real change reaches the effects in
 * QJNodeKeyPathEffects.
 */
#include "nodes/QJNode.h"

#include "foundation/QJLog.h"
#include "kit/QJSlice.h"
#include "kit/QJPreviewEditor.h"
#include "nodes/QJNodeFieldTable.h"
#include "nodes/QJNodeKeyPathEffects.h"
#include "nodes/QJNodeProblems.h"
#include "nodes/QJPagePlugin.h"

namespace {

const QString kCustomPrefix = QStringLiteral("custom.");

// Field values as key paths see them: objects that are not set read none.
template <class T>
QVariant toVariant(const T &value)
{
    // Any type without a specialization below is wrapped as it is.
    return QVariant::fromValue(value);
}
template <>
QVariant toVariant(const QString &value)
{
    // A null QString, an invalid QColor, an empty QUrl and an empty optional link all read as an
    // invalid QVariant, the same as an absent value.
    return value.isNull() ? QVariant() : QVariant(value);
}
template <>
QVariant toVariant(const QColor &value)
{
    return value.isValid() ? QVariant(value) : QVariant();
}
template <>
QVariant toVariant(const QUrl &value)
{
    return value.isEmpty() ? QVariant() : QVariant(value);
}
template <>
QVariant toVariant(const QVariant &value)
{
    return value;
}
template <>
QVariant toVariant(const std::optional<RWLink> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

// The stored form back from a converted value (invalid clears an object field).
template <class T>
T fromVariant(const QVariant &value)
{
    // An invalid QVariant gives a default-constructed T here, which is how clearValue empties a
    // string, colour or URL field.
    return value.value<T>();
}
template <>
QVariant fromVariant(const QVariant &value)
{
    return value;
}
template <>
std::optional<RWLink> fromVariant(const QVariant &value)
{
    // For a link, an invalid value means no link rather than a default-built one.
    return value.isValid() ? std::optional<RWLink>(value.value<RWLink>()) : std::nullopt;
}

// The key-path kind of a box part: its flag or one of its widths.
template <class T>
struct BoxPartKind;
// Only bool and int parts are declared; a box field of any other type fails to compile.
template <>
struct BoxPartKind<bool>
{
    static constexpr QJNodeFieldKind kind = QJNodeFieldKind::Bool;
};
template <>
struct BoxPartKind<int>
{
    static constexpr QJNodeFieldKind kind = QJNodeFieldKind::Int;
};

} // namespace

const QList<QJNode::Box> &QJNode::boxes()
{
    // Built once, on first call. First comes one entry per QJ_NODE_BOXES row with an empty
    // spelling; then each QJ_NODE_BOX_FIELDS row writes its getter's name into the matching box's
    // spelling part.
    static const QList<Box> boxes = [] {
        QList<Box> list;
        // Finds an entry by member pointer. A box field naming a member not listed in
        // QJ_NODE_BOXES reaches Q_UNREACHABLE, so the two macro lists must agree.
        const auto boxOf = [&list](QJBoxSides QJNode::*field) -> QJBoxSides::Spelling & {
            for (Box &box : list) {
                if (box.field == field)
                    return box.spelling;
            }
            Q_UNREACHABLE();
        };
        // A box with no colour name gets a null colour field. A named colour is looked up in
        // baseFieldTable(), so building the box list also builds that table.
        const auto fieldOrNone = [](const char *name) {
            return name ? baseFieldTable().field(QString::fromLatin1(name)) : nullptr;
        };
#define QJ_NODE_BOX_ENTRY(member, BoxShape, Enable, Colour) \
    list.append({&QJNode::m_##member, {QJBoxSides::Shape::BoxShape, {}, {}, {}, Enable}, Colour, fieldOrNone(Colour)});
        QJ_NODE_BOXES(QJ_NODE_BOX_ENTRY)
#undef QJ_NODE_BOX_ENTRY
#define QJ_NODE_BOX_NAME(member, part, Type, Getter, Setter) boxOf(&QJNode::m_##member).part = #Getter;
        QJ_NODE_BOX_FIELDS(QJ_NODE_BOX_NAME)
#undef QJ_NODE_BOX_NAME
        return list;
    }();
    return boxes;
}

// Only one side is used: a non-null field, or the custom id when the field is null.
struct QJNode::KeyPathTarget
{
    const QJNodeField *field = nullptr; // a field, or
    QString customId;                   // an entry of `custom`
};

const QJNodeFieldTable &QJNode::baseFieldTable()
{
    using Field = QJNodeField;
    constexpr unsigned Settable = Field::Settable;
    constexpr unsigned PlistForm = Field::PlistForm;
    // Built once. Each QJ_NODE_FIELDS row gets a getter through toVariant and a setter through
    // fromVariant of its declared type. Each box part becomes a settable, plist-form field named
    // after its getter.
    static const QJNodeFieldTable table(nullptr, [] {
        std::vector<Field> fields;
#define QJ_NODE_FIELD_ENTRY(Type, name, Getter, Setter, Kind, Flags, Initial, Store) \
    fields.push_back({QStringLiteral(#name), QJNodeFieldKind::Kind, (Flags), \
                      [](const QJNode &node) { return ::toVariant<Type>(node.Getter()); }, \
                      [](QJNode &node, const QVariant &value) { node.Setter(::fromVariant<Type>(value)); }});
        QJ_NODE_FIELDS(QJ_NODE_FIELD_ENTRY)
#undef QJ_NODE_FIELD_ENTRY
#define QJ_NODE_BOX_FIELD_ENTRY(member, part, Type, Getter, Setter) \
    fields.push_back({QStringLiteral(#Getter), BoxPartKind<Type>::kind, Settable | PlistForm, \
                      [](const QJNode &node) { return QVariant(node.Getter()); }, \
                      [](QJNode &node, const QVariant &value) { node.Setter(value.value<Type>()); }});
        QJ_NODE_BOX_FIELDS(QJ_NODE_BOX_FIELD_ENTRY)
#undef QJ_NODE_BOX_FIELD_ENTRY
        // Read-only fields with behaviour of their own.
        fields.push_back({QStringLiteral("nid"), QJNodeFieldKind::String, 0,
                          [](const QJNode &node) { return QVariant(node.nid()); }, nullptr});
        fields.push_back({QStringLiteral("editing"), QJNodeFieldKind::Bool, 0,
                          [](const QJNode &node) { return QVariant(node.editing()); }, nullptr});
        fields.push_back({QStringLiteral("_children"), QJNodeFieldKind::Value, 0,
                          [](const QJNode &node) { return QVariant::fromValue(node._children()); }, nullptr});
        // _parent, plugin and slice read as an invalid QVariant when absent, like unset objects in
        // toVariant.
        fields.push_back({QStringLiteral("_parent"), QJNodeFieldKind::Value, 0,
                          [](const QJNode &node) {
                              const auto parent = node._parent();
                              return parent ? QVariant::fromValue(parent) : QVariant();
                          },
                          nullptr});
        fields.push_back({QStringLiteral("plugin"), QJNodeFieldKind::Value, 0,
                          [](const QJNode &node) {
                              const auto page = node.plugin();
                              return page ? QVariant::fromValue(page) : QVariant();
                          },
                          nullptr});
        fields.push_back({QStringLiteral("slice"), QJNodeFieldKind::Value, 0,
                          [](const QJNode &node) {
                              const auto slice = node.slice();
                              return slice ? QVariant::fromValue(slice) : QVariant();
                          },
                          nullptr});
        // The flag's getter is the class's answer (a cloud element is always clouded).
        fields.push_back({QStringLiteral("clouded"), QJNodeFieldKind::Bool, Settable,
                          [](const QJNode &node) { return QVariant(node.isClouded()); },
                          [](QJNode &node, const QVariant &value) { node.setClouded(value.toBool()); }});
        return fields;
    }());
    return table;
}

const QJNodeFieldTable &QJNode::fieldTable() const
{
    return baseFieldTable();
}

QVariant QJNode::valueForKeyPath(const QString &keyPath) const
{
    // Reads `custom` directly: a missing id gives an invalid QVariant and logs nothing, unlike an
    // unknown field.
    if (keyPath.startsWith(kCustomPrefix))
        return m_custom.value(keyPath.mid(kCustomPrefix.size()));
    if (const QJNodeField *field = fieldTable().field(keyPath))
        return field->get(*this);
    QJLog::log("valueForKeyPath", QStringLiteral("%1 is not a field of %2").arg(keyPath, description()));
    return QVariant();
}

std::optional<QJNode::KeyPathTarget> QJNode::settableTarget(const QString &keyPath) const
{
    if (keyPath.startsWith(kCustomPrefix)) {
        // The id is everything after the first "custom.", dots included.
        const QString identifier = keyPath.mid(kCustomPrefix.size());
        // "custom." alone has an empty id and is refused. The prefix is checked before the field
        // table, so no field whose name starts "custom." can be reached.
        if (identifier.isEmpty())
            return std::nullopt;
        return KeyPathTarget{nullptr, identifier};
    }
    const QJNodeField *field = fieldTable().field(keyPath);
    // Read-only fields are refused here, so a write to "nid", for example, is reported as an
    // undefined key.
    if (!field || !field->isSettable())
        return std::nullopt;
    return KeyPathTarget{field, QString()};
}

void QJNode::refuseValue(const QVariant &value, const QString &keyPath) const
{
    QJNodeProblems::reportRefusedValue(*this, QJNodeFieldTable::describe(value), keyPath);
}

void QJNode::setValueForUndefinedKey(const QVariant &value, const QString &key)
{
    refuseValue(value, key);
}

// Returns whether the stored value changed. The target and the converted value are checked first,
// and an equal value returns false before any cache is flushed. Only after those checks does
// flushFirst drop the inner cache ahead of the write.
bool QJNode::storeValue(const QVariant &value, const QString &keyPath, bool flushFirst)
{
    const auto target = settableTarget(keyPath);
    if (!target) {
        setValueForUndefinedKey(value, keyPath);
        return false;
    }
    const std::optional<QVariant> converted =
        target->field ? QJNodeFieldTable::convert(target->field->kind, value) : std::optional<QVariant>(value);
    if (!converted) {
        refuseValue(value, keyPath);
        return false;
    }
    const QVariant current = target->field ? target->field->get(*this) : m_custom.value(target->customId);
    if (QJNodeFieldTable::valuesEqual(current, *converted))
        return false;
    if (flushFirst)
        flushInnerCache();
    if (target->field) {
        target->field->set(*this, *converted);
    } else {
        m_custom.insert(target->customId, *converted);
        // Only a custom entry announces its change here; a field write goes through the field's
        // own setter.
        didChangeValueForKey(keyPath);
    }
    return true;
}

bool QJNode::clearValue(const QVariant &value, const QString &keyPath)
{
    const auto target = settableTarget(keyPath);
    if (!target) {
        setValueForUndefinedKey(value, keyPath);
        return false;
    }
    // Removing a custom entry counts as a change even when the id was absent.
    if (!target->field) {
        m_custom.remove(target->customId);
        didChangeValueForKey(keyPath);
        return true;
    }
    // Numbers and flags have no none: the field stays as it is.
    if (!QJNodeFieldTable::isClearable(target->field->kind)) {
        refuseValue(value, keyPath);
        return false;
    }
    // The invalid value reaches the field's fromVariant, which gives the type's empty value.
    target->field->set(*this, QVariant());
    return true;
}

void QJNode::setValueForKeyPath(const QVariant &value, const QString &keyPath)
{
    // An empty QUrl is the only value that clears. Any other invalid value is ignored, and a valid
    // one is stored. Effects run only when the clear or the store reports a change.
    const bool isEmptyURL = value.metaType() == QMetaType::fromType<QUrl>() && value.toUrl().isEmpty();
    if (isEmptyURL) {
        if (clearValue(value, keyPath))
            QJNodeKeyPathEffects::afterClear(*this, value, keyPath);
        return;
    }
    if (!value.isValid())
        return;
    if (storeValue(value, keyPath, false))
        QJNodeKeyPathEffects::afterStore(*this, value, keyPath);
}

QJNodeObservers::Token QJNode::observeValueForKeyPath(const QString &keyPath, QJNodeObservers::Callback callback)
{
    // Observers live in the node's rare storage and are made on the first observation, so a node
    // that is never observed carries none.
    auto &observers = rare().observers;
    if (!observers)
        observers = std::make_shared<QJNodeObservers>(*this);
    return observers->observe(keyPath, std::move(callback));
}

void QJNode::setValueWithoutRefreshForKeyPath(const QVariant &value, const QString &keyPath)
{
    // Flushes the inner cache before a changed write but runs none of the after-store effects, so
    // nothing is refreshed or broadcast.
    if (!value.isValid())
        return;
    storeValue(value, keyPath, true);
}

void QJNode::setNeedsDisplayOnWebview()
{
    // A node with no plugin, or with no node controller, skips the redraw request.
    if (!plugin())
        return;
    if (const auto editor = nodeController())
        editor->setNeedsDisplayOnWebview();
}
