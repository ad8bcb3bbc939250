#pragma once

#include <QString>

#include <array>

// The host's unique ids and the system's one UUID generator:
// RMUUID::UUID().UUIDString() is a new id in upper-case canonical text without
// braces, e.g. "6F9619FF-8B86-D011-B42D-00C04FC964FF".
class RMUUID
{
public:
    using Bytes = std::array<unsigned char, 16>;

    // A new random id (version 4, variant 1).
    static RMUUID UUID();
    // The id of these bytes, in the order the text writes them.
    static RMUUID UUIDWithBytes(const Bytes &bytes);
    QString UUIDString() const { return m_string; }

private:
    explicit RMUUID(const QString &string) : m_string(string) {}
    QString m_string;
};
