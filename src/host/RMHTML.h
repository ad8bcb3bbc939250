#pragma once

#include <QString>
#include <QVariantMap>

#include <memory>

class RWLink;
class RWPage;

// The host's HTML exporter for one export of a page. Here it writes links; the
// styled-text export joins it with the text element.
class RMHTML
{
public:
    // The exporter for an export with these parameters (the page's export
    // parameters' dictionary; empty when there are none).
    static std::shared_ptr<RMHTML> HTMLExporterWithParameterDictionary(const QVariantMap &parameters);

    // Appends the opening anchor of link to html: '<a href="...">', with
    // ' title="..."' when the link has a title; values attribute-escaped and
    // written name="value". page and depthCorrection locate the page for links
    // within the site; filesFolderName names its files folder.
    void processLink(const RWLink &link, const RWPage *page, int depthCorrection, QString &html,
                     const QString &filesFolderName) const;

    QVariantMap parameters() const { return m_parameters; }

private:
    QVariantMap m_parameters;
};
