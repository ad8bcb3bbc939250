#include "RMHTML.h"

#include "RMString.h"
#include "RWLink.h"

std::shared_ptr<RMHTML> RMHTML::HTMLExporterWithParameterDictionary(const QVariantMap &parameters)
{
    auto exporter = std::make_shared<RMHTML>();
    exporter->m_parameters = parameters;
    return exporter;
}

void RMHTML::processLink(const RWLink &link, const RWPage *page, int depthCorrection, QString &html,
                         const QString &filesFolderName) const
{
    // Addresses are written as the link holds them: the host resolves links within
    // the site before they reach the page.
    Q_UNUSED(page);
    Q_UNUSED(depthCorrection);
    Q_UNUSED(filesFolderName);
    const QString href = link.href().isNull() ? QStringLiteral("") : link.href();
    html += QStringLiteral("<a href=\"") + RMString::stringEscapedForHTMLAttribute(href) + u'"';
    if (!link.title().isEmpty())
        html += QStringLiteral(" title=\"") + RMString::stringEscapedForHTMLAttribute(link.title()) + u'"';
    html += u'>';
}
