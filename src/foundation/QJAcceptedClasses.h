#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <initializer_list>

// What a caller accepts from one decode request, applied to the value and to
// everything inside it. Names are the platform's class names: "NSString",
// "NSNumber" (integers, reals and booleans), "NSData", "NSDate", "NSArray",
// "NSDictionary", "NSNull", "NSURL", the names of registered value kinds
// ("NSColor", "RWLink") and of registered classes (a class is accepted when any
// name of its chain is).
class QJAcceptedClasses
{
public:
    QJAcceptedClasses() = default;
    QJAcceptedClasses(std::initializer_list<QString> names);

    // Strings, numbers, data, dates, lists and dictionaries.
    static QJAcceptedClasses propertyListValues();

    QJAcceptedClasses &add(const QString &name);
    // An object of an unknown class whose chain names an accepted registered
    // class is read as that class, keeping its own chain and unread keys.
    QJAcceptedClasses &allowSubstitution(bool on = true);
    // An object of an unknown class is kept as a QJOpaqueArchivedObject.
    QJAcceptedClasses &allowOpaque(bool on = true);

    bool accepts(const QString &name) const { return m_names.contains(name); }
    bool acceptsAny(const QStringList &chain) const;
    bool substitutes() const { return m_substitution; }
    bool keepsOpaque() const { return m_opaque; }

private:
    QSet<QString> m_names;
    bool m_substitution = false;
    bool m_opaque = false;
};
