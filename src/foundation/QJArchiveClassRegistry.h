#pragma once

#include "QJArchiveValueCodec.h"
#include "QJArchivedObject.h"

#include <QHash>

#include <deque>
#include <functional>
#include <memory>

// The allow-list of the keyed archive: class name -> factory (archived
// objects) or codec (plain values). Only what is registered here is ever
// instantiated from an archive. The framework fills the shared registry while
// it loads and then seals it; from then on it is read-only and may be read from
// any thread. A fresh registry already holds the foundation's value kinds.
class QJArchiveClassRegistry
{
public:
    using Factory = std::function<std::shared_ptr<QJArchivedObject>()>;

    struct ObjectClass
    {
        QStringList chain;
        Factory factory;
    };

    QJArchiveClassRegistry();
    QJArchiveClassRegistry(const QJArchiveClassRegistry &) = delete;
    QJArchiveClassRegistry &operator=(const QJArchiveClassRegistry &) = delete;

    static QJArchiveClassRegistry &shared();

    // The chain names the class first. Each answers false, with a log line,
    // once sealed or when a name is taken.
    bool registerClass(const QStringList &chain, Factory factory);
    bool registerValueCodec(QJArchiveValueCodec codec);
    bool isRegistered(const QString &className) const;

    void seal() { m_sealed = true; }
    bool isSealed() const { return m_sealed; }

    const ObjectClass *objectClass(const QString &name) const;
    const QJArchiveValueCodec *codecForClass(const QString &name) const;
    const QJArchiveValueCodec *codecForType(QMetaType type) const;

private:
    bool refuse(const QString &what) const;

    std::deque<ObjectClass> m_classes;
    std::deque<QJArchiveValueCodec> m_codecs;
    QHash<QString, const ObjectClass *> m_classByName;
    QHash<QString, const QJArchiveValueCodec *> m_codecByClass;
    QHash<int, const QJArchiveValueCodec *> m_codecByType;
    bool m_sealed = false;
};
