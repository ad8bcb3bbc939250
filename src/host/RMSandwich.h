#pragma once

#include "host/RMSandwichFilling.h"

#include <QMap>
#include <QString>
#include <QVariant>

#include <memory>

// The host document's container for one page's data: a type the host chooses
// and one filling per version. Held in memory; the host document writes it to
// disk.
//
// The system keeps all of its data in the filling of version 0; the accessors
// below the first block read and write that filling's parts. The setters of a
// part change the filling in place (making an empty one first when there is
// none), so every holder of the filling sees the change.
class RMSandwich
{
public:
    static std::shared_ptr<RMSandwich> sandwichWithType(const QString &type);

    QString type() const { return m_type; }
    // The filling of a version, or null.
    std::shared_ptr<RMSandwichFilling> sandwichFillingForVersion(int version) const;
    // A null filling removes the version.
    void setSandwichFilling(const std::shared_ptr<RMSandwichFilling> &filling, int version);

    std::shared_ptr<RMSandwichFilling> filling() const;
    void setFilling(const std::shared_ptr<RMSandwichFilling> &filling);

    // Empty when there is no filling.
    QVariantMap dictionary() const;
    RMSandwichFilling::Files files() const;
    RMSandwichFilling::Subsandwiches subsandwiches() const;
    // Copies of the parts, to change and set back.
    QVariantMap mutableDictionary() const { return dictionary(); }
    RMSandwichFilling::Files mutableFiles() const { return files(); }
    RMSandwichFilling::Subsandwiches mutableSubsandwiches() const { return subsandwiches(); }
    void setDictionary(const QVariantMap &dictionary);
    void setFiles(const RMSandwichFilling::Files &files);
    void setSubsandwiches(const RMSandwichFilling::Subsandwiches &subsandwiches);
    void setDictionaryObject(const QVariant &object, const QString &key);
    void setFile(const QString &path, const QString &name);
    void setSubsandwich(const std::shared_ptr<RMSandwich> &subsandwich, const QString &name);

private:
    // The filling of version 0, made empty when there is none.
    RMSandwichFilling &ensureFilling();

    QString m_type;
    QMap<int, std::shared_ptr<RMSandwichFilling>> m_fillings;
};
