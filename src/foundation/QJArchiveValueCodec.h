#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

class QJKeyedArchiver;
class QJKeyedUnarchiver;

// How one kind of plain value (a QVariant, not an archived object) is stored as
// a keyed object of the platform's classes.
struct QJArchiveValueCodec
{
    // The name a caller accepts to receive this kind ("NSArray").
    QString kind;
    // Every class name read as this kind ("NSArray", "NSMutableArray").
    QStringList readClasses;
    // The chain written; empty for kinds read only.
    QStringList writeChain;
    // The QVariant type written with this codec; invalid for kinds read only.
    QMetaType type;
    // Whether a value has a form a reader takes back (unset: every value has);
    // one that has none is not written.
    std::function<bool(const QVariant &value)> canEncode;
    // Writes the value's keys into the object being written.
    std::function<void(const QVariant &value, QJKeyedArchiver &coder)> encode;
    // Reads the current object's keys. An invalid value means absent (the codec
    // reports why); no value at all means the object has no form of this kind
    // and is kept opaque.
    std::function<std::optional<QVariant>(QJKeyedUnarchiver &coder)> decode;
};
