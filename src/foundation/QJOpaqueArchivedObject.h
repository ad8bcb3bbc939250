#pragma once

#include "QJArchivedObject.h"

// An object of a class this build does not know. It is never instantiated as
// that class: its chain and its keys, in order, are kept as they were stored
// (inline values inline, referenced sub-objects as opaque objects of their own,
// sharing included), so writing it back changes only the object numbers. A
// later reader can still take data out of it through value().
class QJOpaqueArchivedObject : public QJArchivedObject
{
public:
    explicit QJOpaqueArchivedObject(QStringList chain);

    QStringList classChain() const override { return m_chain; }
    void encodeWithCoder(QJKeyedArchiver &coder) const override;
    bool initWithCoder(QJKeyedUnarchiver &coder) override;

    const QJCarriedKeys &keys() const { return m_keys; }
    // The kept value under a key, or an invalid value.
    QVariant value(const QString &key) const;

private:
    QStringList m_chain;
    QJCarriedKeys m_keys;
};
