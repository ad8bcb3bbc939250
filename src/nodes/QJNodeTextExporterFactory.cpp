#include "nodes/QJNodeTextExporterFactory.h"

#include "host/RMHTML.h"

namespace {

std::shared_ptr<QJNodeTextExporterFactory> &installedFactory()
{
    static std::shared_ptr<QJNodeTextExporterFactory> factory;
    return factory;
}

} // namespace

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
    auto &factory = installedFactory();
    if (!factory)
        factory = std::make_shared<QJNodeTextExporterFactory>();
    return factory;
}

void QJNodeTextExporterFactory::setShared(std::shared_ptr<QJNodeTextExporterFactory> factory)
{
    installedFactory() = std::move(factory);
}
