// The text element's rendering: styled text through the host's exporter, the
// text CSS, and its preview and published markup.

#include "nodes/QJNodeText.h"

#include "foundation/NSString.h"
#include "foundation/QJLog.h"
#include "host/RMHTML.h"
#include "host/RMString.h"
#include "host/RWPage.h"
#include "nodes/QJCloudClient.h"
#include "nodes/QJCloudContent.h"
#include "nodes/QJNodeTextEditView.h"
#include "nodes/QJNodeTextExporterFactory.h"
#include "nodes/QJPagePlugin.h"

#include <atomic>

namespace {

// 64-bit, so that it never overflows in one process; exports run on any thread.
std::atomic<qint64> exportCount{0};

const QString emptyText = QStringLiteral("Click here to add content.");

} // namespace

qint64 QJNodeText::imageCount()
{
    return exportCount.load();
}

std::shared_ptr<RWPage> QJNodeText::hostPage() const
{
    const auto page = plugin();
    return page ? page->hostPage() : nullptr;
}

std::shared_ptr<RMHTML> QJNodeText::exporter() const
{
    const auto factory = QJNodeTextExporterFactory::shared();
    const auto page = plugin();
    const auto parameters = page ? page->exportParams() : std::nullopt;
    if (!parameters)
        return factory->plainExporter();
    if (!factory->respondsToParameterisedExporter())
        return nullptr;
    // Picture sources are written relative to the page, inside its files folder.
    QVariantMap withFolder = *parameters;
    if (!withFolder.contains(QStringLiteral("filesFolderName")))
        withFolder.insert(QStringLiteral("filesFolderName"), filesFolderName());
    return factory->exporterWithParameters(withFolder);
}

QString QJNodeText::exportAttributedString(const std::optional<QJStyledText> &text, bool forPreview) const
{
    if (!text)
        return QStringLiteral("");
    const auto htmlExporter = exporter();
    const auto page = hostPage();
    const QString folder = tempFilesDirectory();
    if (!htmlExporter || !page || folder.isEmpty())
        return text->string();
    const QString n = QString::number(++exportCount);
    // The preview's pictures get fresh names each time, so the web view never
    // shows a stale picture; published ones keep one name per element.
    const QString imagesFolder =
        forPreview ? NSString::stringByAppendingPathComponent(folder, QStringLiteral("files_") + uid() + u'_' + n
                                                                          + QStringLiteral("/.."))
                   : folder;
    const QString prefix = forPreview ? QStringLiteral("cairns_image_") + uid() + u'_' + n
                                      : QStringLiteral("cairns_image_") + nid();
    const RMHTMLExportResult result = htmlExporter->exportAttributedString(
        *text, folder, imagesFolder, prefix, QStringLiteral("%content%"), QStringLiteral("content"), page.get());
    if (!result.ok()) {
        QJLog::log("exportAttributedString", QStringLiteral("StyledText export failed."));
        return text->string();
    }
    return result.html;
}

QString QJNodeText::previewAttributedString(const std::optional<QJStyledText> &text) const
{
    return exportAttributedString(text, true);
}

QString QJNodeText::publishAttributedString(const std::optional<QJStyledText> &text) const
{
    return exportAttributedString(text, false);
}

QJStyledText QJNodeText::gantryFilter(const QJStyledText &text)
{
    QJStyledText filtered = text;
    filtered.QJreplaceOccurrencesOfString(QStringLiteral("@import(("), QStringLiteral("&#64;import(("));
    return filtered;
}

QString QJNodeText::encodedHTML(const QString &html) const
{
    const QString how = encode();
    if (how == QLatin1String("php"))
        return RMString::stringEscapedForInclusionInSingleQuotedPHPString(html);
    if (how == QLatin1String("file"))
        return RMString::stringEscapedForFilename(html);
    if (how == QLatin1String("HTML"))
        return RMString::stringEscapedForHTMLElementText(html);
    if (how == QLatin1String("HTMLAttribute"))
        return RMString::stringEscapedForHTMLAttribute(html);
    if (how == QLatin1String("XML"))
        return RMString::stringEscapedForXMLElementText(html);
    return html;
}

QString QJNodeText::inStyle()
{
    const QString stored = inStyleStorage();
    if (!stored.isNull())
        return stored;
    // Not null even when nothing is added: an empty answer is cached too.
    QString css = QStringLiteral("");
    switch (lineSpacingIndex()) {
    case 1:
        css += QStringLiteral("\tline-height: 2em;\n");
        break;
    case 2:
        css += QStringLiteral("\tline-height: 3em;\n");
        break;
    case 3:
        // Single precision and "%f" in the C locale, as the settings were always written.
        if (lineHeight() != 100)
            css += QString::asprintf("\tline-height: %fem;\n", double(float(lineHeight()) / 100.0f));
        break;
    default:
        break;
    }
    if (letterSpacing() != 0)
        css += QStringLiteral("\tletter-spacing: %1px;\n").arg(letterSpacing());
    if (wordSpacing() != 0)
        css += QStringLiteral("\tword-spacing: %1px;\n").arg(wordSpacing());
    // Menu indexes to keywords; an index without one (the default) writes nothing.
    const auto keyword = [&css](const char *property, std::initializer_list<const char *> keywords, int index) {
        if (index >= 0 && size_t(index) < keywords.size() && keywords.begin()[index])
            css += QStringLiteral("\t%1: %2;\n").arg(QLatin1String(property), QLatin1String(keywords.begin()[index]));
    };
    keyword("text-transform", {nullptr, "capitalize", "uppercase", "lowercase"}, textTransformIndex());
    if (fontSize() != 100)
        css += QStringLiteral("\tfont-size: %1%;\n").arg(fontSize());
    keyword("font-weight", {"lighter", nullptr, "bold", "bolder"}, fontWeightIndex());
    setInStyleStorage(css);
    return css;
}

QString QJNodeText::innerPreview()
{
    if (isClouded()) {
        const QString content = cloudContent();
        if (!content.isNull())
            return content;
        return QJCloudContent::placeholder(QJCloudClient::shared()->dropImageURL());
    }
    return cachedPreview([this](const QJStyledText &text) {
        return encodedHTML(previewAttributedString(gantryFilter(text)));
    });
}

QString QJNodeText::cachedPreview(const std::function<QString(const QJStyledText &)> &render)
{
    if (!innerCache().isNull())
        return innerCache();
    if (!styledText())
        return emptyText;
    // The preview shows what is being typed.
    if (const auto view = textEditView())
        setAttributedText(QVariant::fromValue(view->text()));
    const QString html = render(*styledText());
    if (html.isEmpty())
        return emptyText;
    setInnerCache(html);
    return html;
}

QString QJNodeText::innerHTML() const
{
    if (isClouded()) {
        if (isPreviewMode()) {
            const QString content = cloudContent();
            return content.isNull() ? QStringLiteral("") : content;
        }
        return QJCloudContent::cloudCairnSnippet(previewURLString(), relativeCommonFilesFolderName());
    }
    return encodedHTML(publishAttributedString(styledText()));
}

QString QJNodeText::previewHTML()
{
    return QJCloudContent::previewHTML(*this, isClouded() && editing(), inStyle());
}

QString QJNodeText::contentHTMLWithPrefix(const QString &prefix, const std::shared_ptr<QJPagePlugin> &plugin)
{
    setPlugin(plugin);
    const QString indent = shouldAddIndents() ? prefix + QStringLiteral("  ") : QString();
    const QString lineBreak = shouldAddLinebreaks() ? QStringLiteral("\n") : QString();
    QString html = preCommentWithPrefix(prefix);
    // An encoded text is not markup, so it gets no element of its own. The
    // styled text's element is a div: the exporter writes paragraphs and
    // lists, which a span may not hold. Its id is the one the rule of cssEach
    // styles, and the text inherits the same settings through it.
    if (inStyle().isEmpty() || !encode().isEmpty())
        html += indent + innerHTML() + lineBreak;
    else
        html += indent + QStringLiteral("<div id='") + innerElementId() + QStringLiteral("'>") + innerHTML()
                + QStringLiteral("</div>") + lineBreak;
    html += postCommentWithPrefix(prefix);
    return html;
}

QString QJNodeText::cssEach()
{
    const QString style = inStyle();
    if (style.isEmpty())
        return QStringLiteral("");
    return QStringLiteral("\n#") + innerElementId() + QStringLiteral(" {\n") + style + QStringLiteral("}\n");
}

QString QJNodeText::mezClass() const
{
    return QJNode::mezClass() + QStringLiteral(" node");
}

QString QJNodeText::commentHTML() const
{
    return (isClouded() ? QStringLiteral("<!-- Text Content from Cairns Cloud ")
                        : QStringLiteral("<!-- Styled Text Content "))
           + nid() + QStringLiteral(" -->");
}
