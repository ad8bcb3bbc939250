#pragma once

#include <QString>

// The host's unique ids: RMUUID::UUID().UUIDString() is a new id text, from the
// system's one UUID generator.
class RMUUID
{
public:
    static RMUUID UUID();
    QString UUIDString() const { return m_string; }

private:
    explicit RMUUID(const QString &string) : m_string(string) {}
    QString m_string;
};
