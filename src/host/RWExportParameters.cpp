#include "host/RWExportParameters.h"

namespace {
const QString assetsFolderNameKey = QStringLiteral("assetsfoldername");
}

std::optional<QString> RWExportParameters::assetsFolderName() const
{
    if (!m_answersAssetsFolderName)
        return std::nullopt;
    return m_dictionary.value(assetsFolderNameKey).toString();
}

void RWExportParameters::setAssetsFolderName(const QString &name)
{
    m_answersAssetsFolderName = true;
    m_dictionary.insert(assetsFolderNameKey, name);
}
