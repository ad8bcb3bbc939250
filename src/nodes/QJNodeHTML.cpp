#include "nodes/QJNodeHTML.h"

#include "foundation/QJArchiveClassRegistry.h"
#include "nodes/QJCachedResourceText.h"
#include "nodes/QJNodeTextEditView.h"

namespace {

QStringList htmlChain()
{
    return {QStringLiteral("QJNodeHTML"), QStringLiteral("QJNodeText"), QStringLiteral("QJNode"),
            QStringLiteral("NSObject")};
}

// Joins the shared registry while the framework loads, before anything reads
// an archive or seals the registry.
const bool htmlClassRegistered = [] {
    auto &registry = QJArchiveClassRegistry::shared();
    if (!registry.isRegistered(QStringLiteral("QJNodeHTML")))
        registry.registerClass(htmlChain(), [] {
            return std::static_pointer_cast<QJArchivedObject>(QJNode::make<QJNodeHTML>());
        });
    return true;
}();

} // namespace

std::shared_ptr<QJNodeHTML> QJNodeHTML::initWithDefault(const QString &text)
{
    return makeShowing<QJNodeHTML>(text);
}

QString QJNodeHTML::code()
{
    static QJCachedResourceText resource(QStringLiteral("code"), QStringLiteral("txt"), QStringLiteral(""));
    return resource.text();
}

QJStyledText QJNodeHTML::attributedCode()
{
    return QJStyledText(code());
}

QStringList QJNodeHTML::classChain() const
{
    return htmlChain();
}

std::shared_ptr<QJNodeTextEditView> QJNodeHTML::makeEditView()
{
    return QJNodeTextEditView::plainTextEditViewWithNode(std::static_pointer_cast<QJNodeText>(shared_from_this()));
}

QString QJNodeHTML::innerPreview()
{
    if (isClouded())
        return QJNodeText::innerPreview();
    return cachedPreview([this](const QJStyledText &text) {
        QString html = text.string();
        // In a block that does not render, the code shows as text. Only "<" is
        // replaced: that is enough to stop any tag from forming.
        if (const auto parent = _parent(); parent && !parent->renderEnable())
            html.replace(u'<', QStringLiteral("&lt;"));
        return encodedHTML(html);
    });
}

QString QJNodeHTML::innerHTML() const
{
    if (isClouded())
        return QJNodeText::innerHTML();
    const auto text = styledText();
    return encodedHTML(text ? text->string() : QStringLiteral(""));
}

QString QJNodeHTML::contentHTMLWithPrefix(const QString &, const std::shared_ptr<QJPagePlugin> &plugin)
{
    setPlugin(plugin);
    // Markup is published exactly as typed: no comments, indents or line
    // breaks, whatever the settings; the span carries the style settings even
    // when the code is encoded.
    if (inStyle().isEmpty())
        return innerHTML();
    return QStringLiteral("<span id='") + innerElementId() + QStringLiteral("'>") + innerHTML()
           + QStringLiteral("</span>");
}

QVariantMap QJNodeHTML::plistEncodedDictionary() const
{
    // The text element's form under this type; the escaping is not part of
    // a template's defaults.
    QVariantMap form = QJNodeText::plistEncodedDictionary();
    form.insert(QStringLiteral("type"), QStringLiteral("%html%"));
    form.remove(QStringLiteral("default###encode"));
    return form;
}
