#pragma once

#include <QVariantMap>

#include <memory>

class RMHTML;

// How a text element gets the host's styled-text exporter: the parameterised
// exporter for an export with parameters (which an older host lacks), or the
// plain one. The default asks RMHTML; tests install a recording one.
class QJNodeTextExporterFactory
{
public:
    virtual ~QJNodeTextExporterFactory() = default;

    // Whether the host has the parameterised exporter.
    virtual bool respondsToParameterisedExporter() const { return true; }
    virtual std::shared_ptr<RMHTML> exporterWithParameters(const QVariantMap &parameters) const;
    virtual std::shared_ptr<RMHTML> plainExporter() const;

    static std::shared_ptr<QJNodeTextExporterFactory> shared();
    // Installs the factory; nullptr restores the default.
    static void setShared(std::shared_ptr<QJNodeTextExporterFactory> factory);
};
