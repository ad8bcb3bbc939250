#pragma once

#include <QString>
#include <QVariantMap>

#include <memory>

class QJStyledText;
class RWLink;
class RWPage;

// What an export answers: the HTML, or an error text when it could not complete.
struct RMHTMLExportResult
{
    QString html;
    QString error;
    bool ok() const { return error.isNull(); }
};

// The host's HTML exporter for one export of a page. Here it writes links; the
// styled-text export joins it with the text element.
class RMHTML
{
public:
    // An exporter outside any publish: picture sources are bare file names.
    RMHTML() = default;

    // The exporter for an export with these parameters (the page's export
    // parameters' dictionary; empty when there are none).
    static std::shared_ptr<RMHTML> HTMLExporterWithParameterDictionary(const QVariantMap &parameters);

    // Appends the opening anchor of link to html: '<a href="...">', with
    // ' title="..."' when the link has a title; values attribute-escaped and
    // written name="value". page and depthCorrection locate the page for links
    // within the site; filesFolderName names its files folder.
    void processLink(const RWLink &link, const RWPage *page, int depthCorrection, QString &html,
                     const QString &filesFolderName) const;

    // Styled text as HTML, filled into HTMLTemplate at "%contentTag%". Pictures
    // are written into imagesFolder (normalised lexically, never created
    // through a ".." component) as imagePrefix "_" index "." extension. Markup:
    //   paragraphs (line feed, U+2029)    <p>...</p>;   U+2028   <br />
    //   plain characters                  HTML-escaped
    //   bold / italic font                <strong> / <em>
    //   underline / strikethrough         <u> / <s>
    //   superscript > 0 / < 0             <sup> / <sub>
    //   font name and size, colours       <span style="..."> with only "#rrggbb",
    //                                     numbers and plain font names
    //   link (RWLink, URL or text)        processLink ... "</a>"
    //   attachment                        <img src="..." alt="..." />
    //   markup element (headings, p,      wrapped in that element; others ignored
    //     blockquote, pre, code)
    //   ignore formatting                 the characters verbatim
    // toPath is the folder the HTML is written for; fromPage locates links.
    RMHTMLExportResult exportAttributedString(const QJStyledText &text, const QString &toPath,
                                              const QString &imagesFolder, const QString &imagePrefix,
                                              const QString &HTMLTemplate, const QString &contentTag,
                                              const RWPage *fromPage) const;

    QVariantMap parameters() const { return m_parameters; }

private:
    QVariantMap m_parameters;
};
