#pragma once

#include <QString>
#include <QVariant>

#include <memory>

// User defaults: the settings the system reads by key (cairnsEditViewMode,
// cairnsDevToolsEnable, cairnsAddHTMLComments, cairnsAddHTMLIndents,
// cairnsAddHTMLLinebreaks, CairnsGroups, CairnsLibraryViewMode, CairnsLastCairnCheck).
//
// standard() is backed by QSettings in the user's configuration folder, read once
// and cached; tests install an in-memory store with setStandard(). Thread-safe.
class QJUserDefaults
{
public:
    virtual ~QJUserDefaults() = default;

    virtual QVariant objectForKey(const QString &key) const = 0;
    virtual void setObject(const QString &key, const QVariant &value) = 0; // invalid removes
    virtual void removeObject(const QString &key) = 0;

    // Platform readings of a missing or odd value: 0, false, a null string.
    qint64 integerForKey(const QString &key) const;
    bool boolForKey(const QString &key) const;
    double doubleForKey(const QString &key) const;
    QString stringForKey(const QString &key) const;

    static QJUserDefaults &standard();
    // Installs a store (tests); nullptr restores the QSettings-backed one.
    static void setStandard(std::shared_ptr<QJUserDefaults> defaults);
    static std::shared_ptr<QJUserDefaults> makeInMemory();
};
