/*
 * Records, with a flag per name, whether each optional folder name was answered, apart from its
 * value. The resources name has its own member, while the assets name lives in the free-form
 * dictionary.
 */
#include "host/RWExportParameters.h"

namespace {
const QString assetsFolderNameKey = QStringLiteral("assetsfoldername");
}

std::optional<QString> RWExportParameters::resourcesFolderName() const
{
    if (!m_answersResourcesFolderName)
        return std::nullopt;
    return m_resourcesFolderName;
}

void RWExportParameters::setResourcesFolderName(const std::optional<QString> &name)
{
    m_answersResourcesFolderName = name.has_value();
    m_resourcesFolderName = name.value_or(QString());
}

std::optional<QString> RWExportParameters::assetsFolderName() const
{
    if (!m_answersAssetsFolderName)
        return std::nullopt;
    return m_dictionary.value(assetsFolderNameKey).toString();
}

void RWExportParameters::setAssetsFolderName(const QString &name)
{
    // A later setDictionary replaces the whole map. The flag stays set, so the name then reads as
    // null.
    m_answersAssetsFolderName = true;
    m_dictionary.insert(assetsFolderNameKey, name);
}
