/*
 * Holds the class names one decode accepts and two flags for unknown classes; each setter returns
 * the object itself so calls chain.
 */
#include "QJAcceptedClasses.h"

QJAcceptedClasses::QJAcceptedClasses(std::initializer_list<QString> names)
    : m_names(names)
{
}

QJAcceptedClasses QJAcceptedClasses::propertyListValues()
{
    return {QStringLiteral("NSString"), QStringLiteral("NSNumber"), QStringLiteral("NSData"),
            QStringLiteral("NSDate"),   QStringLiteral("NSArray"),  QStringLiteral("NSDictionary")};
}

QJAcceptedClasses &QJAcceptedClasses::add(const QString &name)
{
    m_names.insert(name);
    return *this;
}

QJAcceptedClasses &QJAcceptedClasses::allowSubstitution(bool on)
{
    m_substitution = on;
    return *this;
}

QJAcceptedClasses &QJAcceptedClasses::allowOpaque(bool on)
{
    m_opaque = on;
    return *this;
}

// Answers true at the first name of the chain that is in the set, so an empty chain is never
// accepted.
bool QJAcceptedClasses::acceptsAny(const QStringList &chain) const
{
    for (const QString &name : chain) {
        if (m_names.contains(name))
            return true;
    }
    return false;
}
