#pragma once

#include <QMap>
#include <QString>
#include <QVariantMap>

#include <memory>

class RMSandwich;

// One version of a host document container's content: a dictionary, named
// files (name to absolute path) and named sub-containers. Shared, and changed
// in place by its owner.
class RMSandwichFilling
{
public:
    using Files = QMap<QString, QString>;
    using Subsandwiches = QMap<QString, std::shared_ptr<RMSandwich>>;

    static std::shared_ptr<RMSandwichFilling> sandwichFillingWithDictionary(
        const QVariantMap &dictionary, const Files &files, const Subsandwiches &subsandwiches);

    QVariantMap dictionary() const { return m_dictionary; }
    void setDictionary(const QVariantMap &dictionary) { m_dictionary = dictionary; }
    Files files() const { return m_files; }
    void setFiles(const Files &files) { m_files = files; }
    Subsandwiches subsandwiches() const { return m_subsandwiches; }
    void setSubsandwiches(const Subsandwiches &subsandwiches) { m_subsandwiches = subsandwiches; }

private:
    QVariantMap m_dictionary;
    Files m_files;
    Subsandwiches m_subsandwiches;
};
