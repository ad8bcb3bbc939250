/*
 * Keeps the classes and value codecs an archive may instantiate, found by class name, and codecs
 * also by QVariant type id. Entries live in deques, whose growth at the back leaves the pointers
 * held in the hashes valid, and every registration is refused once the registry is sealed.
 */
#include "QJArchiveClassRegistry.h"

#include "QJFoundationArchiveCodecs.h"
#include "QJLog.h"

QJArchiveClassRegistry::QJArchiveClassRegistry()
{
    // Fills the foundation's value kinds first, so their class names are taken before any caller
    // registers.
    QJFoundationArchiveCodecs::registerCodecs(*this);
}

QJArchiveClassRegistry &QJArchiveClassRegistry::shared()
{
    static QJArchiveClassRegistry registry;
    return registry;
}

bool QJArchiveClassRegistry::refuse(const QString &what) const
{
    // Every refusal is logged under one tag and answers false, so a register method can return it
    // directly.
    QJLog::log("registerArchiveClass", what);
    return false;
}

bool QJArchiveClassRegistry::isRegistered(const QString &className) const
{
    return m_classByName.contains(className) || m_codecByClass.contains(className);
}

bool QJArchiveClassRegistry::registerClass(const QStringList &chain, Factory factory)
{
    if (m_sealed)
        return refuse(QStringLiteral("registry is sealed"));
    // A class's first name may be taken neither by another class nor by any codec's read name.
    if (chain.isEmpty() || !factory || isRegistered(chain.first()))
        return refuse(QStringLiteral("cannot register %1").arg(chain.value(0)));
    m_classes.push_back({chain, std::move(factory)});
    m_classByName.insert(chain.first(), &m_classes.back());
    return true;
}

bool QJArchiveClassRegistry::registerValueCodec(QJArchiveValueCodec codec)
{
    if (m_sealed)
        return refuse(QStringLiteral("registry is sealed"));
    for (const QString &name : codec.readClasses) {
        if (isRegistered(name))
            return refuse(QStringLiteral("cannot register %1").arg(name));
    }
    // A codec must read; one that also names a written type must be able to write it and name the
    // chain it writes.
    if (!codec.decode || (codec.type.isValid() && (!codec.encode || codec.writeChain.isEmpty())))
        return refuse(QStringLiteral("incomplete codec for %1").arg(codec.kind));
    m_codecs.push_back(std::move(codec));
    const QJArchiveValueCodec *stored = &m_codecs.back();
    for (const QString &name : stored->readClasses)
        m_codecByClass.insert(name, stored);
    if (stored->type.isValid())
        m_codecByType.insert(stored->type.id(), stored);
    return true;
}

const QJArchiveClassRegistry::ObjectClass *QJArchiveClassRegistry::objectClass(const QString &name) const
{
    return m_classByName.value(name, nullptr);
}

const QJArchiveValueCodec *QJArchiveClassRegistry::codecForClass(const QString &name) const
{
    return m_codecByClass.value(name, nullptr);
}

const QJArchiveValueCodec *QJArchiveClassRegistry::codecForType(QMetaType type) const
{
    return m_codecByType.value(type.id(), nullptr);
}
