/*
 * Makes the host's HTML exporters, one from a parameter dictionary and one plain with defaults. It
 * keeps the factory itself as a replaceable shared instance, which setShared swaps.
 */
#include "nodes/QJNodeTextExporterFactory.h"

#include "foundation/QJReplaceableShared.h"
#include "host/RMHTML.h"

std::shared_ptr<RMHTML> QJNodeTextExporterFactory::exporterWithParameters(const QVariantMap &parameters) const
{
    return RMHTML::HTMLExporterWithParameterDictionary(parameters);
}

std::shared_ptr<RMHTML> QJNodeTextExporterFactory::plainExporter() const
{
    return std::make_shared<RMHTML>();
}

std::shared_ptr<QJNodeTextExporterFactory> QJNodeTextExporterFactory::shared()
{
    return QJReplaceableShared<QJNodeTextExporterFactory>::get();
}

void QJNodeTextExporterFactory::setShared(std::shared_ptr<QJNodeTextExporterFactory> factory)
{
    QJReplaceableShared<QJNodeTextExporterFactory>::set(std::move(factory));
}
