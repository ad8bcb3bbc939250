#pragma once

#include "foundation/QJArchivedObject.h"
#include "foundation/QJKeyedArchiver.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <utility>

// An object archived under any class chain with exactly the keys given, in
// order: older and hostile archives are written with it.
class RawObject final : public QJArchivedObject
{
public:
    RawObject(QStringList chain, QList<std::pair<QString, QVariant>> keys)
        : m_keys(std::move(keys)), m_chain(std::move(chain))
    {
    }
    QStringList classChain() const override { return m_chain; }
    void encodeWithCoder(QJKeyedArchiver &coder) const override
    {
        for (const auto &[key, value] : m_keys)
            coder.encodeObject(value, key);
    }
    bool initWithCoder(QJKeyedUnarchiver &) override { return false; }

    QList<std::pair<QString, QVariant>> m_keys;

private:
    QStringList m_chain;
};

// A keyed archive holding the object under "node", as node archives do.
inline QByteArray archiveOf(const std::shared_ptr<QJArchivedObject> &object)
{
    QJKeyedArchiver coder;
    coder.encodeObject(object, QStringLiteral("node"));
    return coder.finishEncoding();
}

