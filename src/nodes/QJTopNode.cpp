/*
 * Builds the root's markup from its children and slices: the preview body, the published content
 * with its version comment and indents, and page-level HTML, CSS, PHP and script gathered from the
 * slices. overSlices keeps each slice's non-null part and returns a null QString when none gave
 * one, so callers can tell no output from empty output. refresh cancels the refresh timer and,
 * when there is a plugin and the node controller gives an editor, replaces the preview body in
 * that editor.
 */
#include "nodes/QJTopNode.h"

#include "kit/QJPreviewEditor.h"
#include "kit/QJSlice.h"
#include "nodes/QJNodeLiterals.h"
#include "nodes/QJPagePlugin.h"

QString QJTopNode::description() const
{
    return descriptionWithPrefix(QString());
}

QString QJTopNode::descriptionWithPrefix(const QString &) const
{
    // The prefix is not used: the top line has no indent, and each child also starts from an empty
    // prefix.
    QString text = QStringLiteral("Top(%1)\n").arg(nid());
    for (const auto &child : _children())
        text += child->descriptionWithPrefix(QString());
    return text;
}

QString QJTopNode::previewBackgroundImageStyle()
{
    static const QString style = QStringLiteral(
        "background-image:-webkit-gradient(linear, left top, left bottom, from(rgba(210,210,210,1.0)),"
        "to(rgba(120,120,125,1.0)));");
    return style;
}

// Preview ------------------------------------------------------------------------------------

QString QJTopNode::previewHTML()
{
    return previewHTMLParts().join(QString());
}

QStringList QJTopNode::previewHTMLParts()
{
    // The body tag with the gradient style comes first, then the page-level HTML, then a style
    // element only when some slice gave CSS, then the stage and page wrappers around the outer
    // parts.
    QStringList parts{QStringLiteral("\n<body id='cairnsBody' style='%1'>\n").arg(previewBackgroundImageStyle()),
                      pageHTMLForPublish(false)};
    // pageCSSForPublish is null when no slice has a CSS page, so no empty style element is
    // written.
    if (const QString css = pageCSSForPublish(false); !css.isNull())
        parts << QStringLiteral("<style>") + css + QStringLiteral("</style>");
    parts << QStringLiteral("<div class='cairnsStage'>\n<div class='cairnsPage'>\n") << previewOuterHTMLParts()
          << QStringLiteral("</div></div></body>\n");
    return parts;
}

QString QJTopNode::previewOuterHTML()
{
    return previewOuterHTMLParts().join(QString());
}

QStringList QJTopNode::previewOuterHTMLParts()
{
    // Both divs carry the node's uid; the outer one is tagged 'slice', and between them goes the
    // container's inner preview of the children.
    return {QStringLiteral("<div tag='slice' class='out' id='%1' uid='%2' style='%3' >\n")
                .arg(outerElementId(), uid(), outStyleForPublish(false)),
            QStringLiteral("<div class='in' id='%1' uid='%2' style='%3' >\n")
                .arg(innerElementId(), uid(), inStyleForPublish(false, QString())),
            QJNodeContainer::innerPreview(), QStringLiteral("</div>\n</div>\n")};
}

QString QJTopNode::previewInnerHTML()
{
    return QStringLiteral("<div class='slice in' id='%1' uid='%2' style='%3'>\n")
               .arg(innerElementId(), uid(), inStyleForPublish(false, QString()))
           + QJNodeContainer::innerPreview() + QStringLiteral("</div>\n");
}

void QJTopNode::refresh()
{
    // A pending timed refresh is cancelled, since this call replaces the whole body at once.
    refreshTimer().cancel();
    // With no plugin no editor is asked for and nothing is replaced.
    const auto editor = plugin() ? nodeController() : nullptr;
    if (editor)
        editor->replaceBody(previewHTML());
}

// Published content ---------------------------------------------------------------------------

QString QJTopNode::contentHTMLWithPrefix(const QString &prefix, const std::shared_ptr<QJPagePlugin> &page)
{
    return contentHTMLParts(prefix, page).join(QString());
}

QStringList QJTopNode::contentHTMLParts(const QString &prefix, const std::shared_ptr<QJPagePlugin> &page)
{
    // Rendering adopts the given page as the plugin; setPlugin is called only when it differs.
    if (plugin() != page)
        setPlugin(page);
    // With indents, prefix "" gives indent "  " and the inner content "      "; without them,
    // indent is empty, yet the inner content still gets four spaces.
    const QString indent = shouldAddIndents() ? prefix + QStringLiteral("  ") : QStringLiteral("");
    const QString lineBreak = shouldAddLinebreaks() ? QStringLiteral("\n") : QStringLiteral("");
    // A null page leaves the version in the opening comment empty.
    return {QStringLiteral("\n\n<!-- Cairns v%1 -->%2").arg(page ? page->versionString() : QString(), lineBreak)
                + QStringLiteral("%1<div id='%2' class='cairns_top'><div id='%3' class='%4'>%5")
                      .arg(indent, outerElementId(), innerElementId(), innerElementClass(), lineBreak),
            innerContentWithPrefix(indent + QStringLiteral("    ")),
            indent + QStringLiteral("</div>") + lineBreak
                + QStringLiteral("</div>\n\n\n\n<!-- End of Cairns Content -->\n\n\n")};
}

// Page-level output -------------------------------------------------------------------------------

namespace {

template <class Each>
QString overSlices(QJTopNode &root, const Each &each)
{
    QString text;
    bool any = false;
    // A node with no slices counts as an empty list.
    for (const auto &slice : root.slices().value_or(QJNode::SliceList())) {
        const QString part = each(*slice, slice);
        // Only null parts are skipped: a slice giving "" makes the result "" rather than null.
        if (!part.isNull()) {
            text += part;
            any = true;
        }
    }
    return any ? text : QString();
}

} // namespace

QString QJTopNode::pageHTMLForPublish(bool forPublish)
{
    // The preview templates a copy in place with the shared slice; publishing uses templateString,
    // with an empty prefix here and "../" for the CSS and PHP pages.
    const QString html = overSlices(*this, [&](const QJSlice &slice, const std::shared_ptr<QJSlice> &shared) {
        const QString page = slice.htmlPage();
        if (page.isNull())
            return QString();
        if (forPublish)
            return templateString(page, QStringLiteral(""));
        QString copy = page;
        templatePreviewString(copy, shared);
        return copy;
    });
    // Never null: with no slice output the HTML is "".
    return html.isNull() ? QStringLiteral("") : html;
}

QString QJTopNode::pageCSSForPublish(bool forPublish)
{
    return overSlices(*this, [&](const QJSlice &slice, const std::shared_ptr<QJSlice> &shared) {
        const QString page = slice.cssPage();
        if (page.isNull())
            return QString();
        if (forPublish)
            return templateString(page, QStringLiteral("../"));
        QString copy = page;
        templatePreviewString(copy, shared);
        return copy;
    });
}

QString QJTopNode::phpPage()
{
    return overSlices(*this, [&](const QJSlice &slice, const std::shared_ptr<QJSlice> &) {
        const QString page = slice.phpPage();
        return page.isNull() ? QString() : templateString(page, QStringLiteral("../"));
    });
}

QString QJTopNode::jsPage()
{
    QString js = QString::fromLatin1(QJNodeLiterals::pageScriptHead);
    if (needsJQuery())
        js += QString::fromLatin1(QJNodeLiterals::pageScriptJQuery);
    // The result is discarded: the lambda appends to js and returns null, so overSlices serves
    // only as the walk over slices.
    overSlices(*this, [&](const QJSlice &slice, const std::shared_ptr<QJSlice> &) {
        const QString page = slice.jsPage();
        // isEmpty rather than isNull: an empty script is skipped too.
        if (page.isEmpty())
            return QString();
        const QString script = templateString(page, QStringLiteral(""));
        if (!slice.javascriptClosure()) {
            js += script;
        } else {
            const QString library = slice.javascriptLib();
            // The closure is named from the slice uid with dots turned into underscores ("a.b"
            // gives "a_b"); the flag is true for the "jQuery" and "jQuery UI" libraries.
            js += jsClosureScript(script, library == QLatin1String("jQuery") || library == QLatin1String("jQuery UI"),
                                  QString(slice.uid()).replace(QLatin1Char('.'), QLatin1Char('_')));
        }
        return QString();
    });
    return js;
}

QString QJTopNode::jsEach()
{
    QString js = QStringLiteral("");
    for (const auto &child : _children()) {
        // Null child scripts are skipped; with none the result is "", not null.
        const QString each = child->jsEach();
        if (!each.isNull())
            js += each;
    }
    return js;
}

std::optional<QVariantList> QJTopNode::filesPage()
{
    QVariantList files;
    bool any = false;
    for (const auto &slice : slices().value_or(SliceList())) {
        if (const auto entries = slice->filesPage()) {
            files += *entries;
            any = true;
        }
    }
    // None when no slice gave entries or every list given was empty.
    if (!any || files.isEmpty())
        return std::nullopt;
    return files;
}
