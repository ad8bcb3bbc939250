#pragma once

#include <QString>

// The host's unique ids and the system's one UUID generator:
// RMUUID::UUID().UUIDString() is a new id in upper-case canonical text without
// braces, e.g. "6F9619FF-8B86-D011-B42D-00C04FC964FF".
class RMUUID
{
public:
    static RMUUID UUID();
    QString UUIDString() const { return m_string; }

private:
    explicit RMUUID(const QString &string) : m_string(string) {}
    QString m_string;
};
