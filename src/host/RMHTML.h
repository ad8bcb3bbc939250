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
    virtual ~RMHTML() = default;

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
    //   paragraphs (line feed, U+2029)    <p>...</p>, one a line;   U+2028   <br />
    //   paragraph alignment (NSAlignment   <p style="text-align: right|center|justify">;
    //     1, 2, 3 of the paragraph        left and natural add nothing
    //     style at its first character)
    //   lists (the paragraph style's      <ul> or <ol> (decimal, octal; type="a", "A",
    //     NSTextLists, outermost first,   "i", "I" for the alpha and roman markers)
    //     by their NSMarkerFormat)        around <li>...</li> lines; a nested list
    //                                     opens inside its parent list; the item's
    //                                     leading "\t<marker>\t" is left out
    //   plain characters                  HTML-escaped
    //   inline elements never straddle a paragraph: a run is written piece by
    //   piece between paragraph breaks, each piece wrapped as below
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
    // Virtual so that a recording exporter can stand in for it.
    virtual RMHTMLExportResult exportAttributedString(const QJStyledText &text, const QString &toPath,
                                                      const QString &imagesFolder, const QString &imagePrefix,
                                                      const QString &HTMLTemplate, const QString &contentTag,
                                                      const RWPage *fromPage) const;

    QVariantMap parameters() const { return m_parameters; }

private:
    QVariantMap m_parameters;
};
