/*
 * Renders a node's editing preview as nested HTML and pushes live changes of it to the editor.
 * previewHTML wraps innerPreview in an outer, a mez and an inner div, whose ids and classes come
 * from the helpers above them. innerPreview fills and filters the template, places each child's
 * own previewHTML and keeps the result in the node's rare state. Hover changes go through
 * setNeedsDisplay, which coalesces them into one timed display that only resets two class names.
 * refresh replaces the whole outer element instead.
 */
#include "nodes/QJNodePreviewRenderer.h"

#include "nodes/QJNode.h"

#include "foundation/QJLog.h"
#include "foundation/QJPropertyList.h"
#include "kit/QJFrameworkResources.h"
#include "kit/QJPreviewEditor.h"
#include "kit/QJSlice.h"
#include "nodes/QJChildTokens.h"
#include "nodes/QJPagePlugin.h"
#include "nodes/QJPreviewFilter.h"

#include <QStringBuilder>

#include <mutex>

namespace {

QString escapeMarkup(QString text)
{
    // The ampersand goes first: escaping it after the others would turn an "&lt;" already written
    // into "&amp;lt;".
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return text;
}

QString dropPhrase()
{
    static std::once_flag once;
    static QString phrase;
    // Read once per process, even if several threads ask together. A missing resource gives a null
    // path, then an empty map, then the empty phrase, which is logged once.
    std::call_once(once, [] {
        const QString path =
            QJFrameworkResources::pathForResource(QStringLiteral("Localizable"), QStringLiteral("plist"),
                                                  QStringLiteral("English.lproj"));
        const QVariant table = path.isNull() ? QVariant() : QJPropertyList::readFile(path, nullptr);
        const QVariant value = table.toMap().value(QStringLiteral("DropPhrase"));
        phrase = value.metaType() == QMetaType::fromType<QString>() ? value.toString() : QStringLiteral("");
        if (phrase.isEmpty())
            QJLog::log("emptyPreview", QStringLiteral("no DropPhrase in the framework's string table"));
    });
    return phrase;
}

} // namespace

// Ids and classes -------------------------------------------------------------------

QString QJNodePreviewRenderer::mezElementId(const QJNode &node)
{
    // E.g. nid "12" and pageID "p3" give "slice_mez_12_p3"; previewHTML writes this id and display
    // finds the element by it.
    return QStringLiteral("slice_mez_%1_%2").arg(node.nid(), node.pageID());
}

QString QJNodePreviewRenderer::outerElementId(const QJNode &node)
{
    // Built in one piece: every block's markup asks for it.
    return QLatin1String("cairns_out_") % node.nid() % QLatin1Char('_') % node.pageID();
}

QString QJNodePreviewRenderer::innerElementClass(QJNode &node)
{
    // Null means not yet computed. The empty but non-null text stored for a node without a slice
    // counts as computed, so the slice is not asked again.
    if (node.m_cachedInnerElementClass.isNull()) {
        node.m_cachedInnerElementClass = node.m_slice ? node.m_slice->elementClass() : QStringLiteral("");
    }
    return node.m_cachedInnerElementClass;
}

QString QJNodePreviewRenderer::outClass(const QJNode &node)
{
    // Hover states 1, 2 and 3 add above, below and inside; 0 and any other value give plain "out".
    switch (node.hoverState()) {
    case 1:
        return QStringLiteral("out hover above");
    case 2:
        return QStringLiteral("out hover below");
    case 3:
        return QStringLiteral("out hover inside");
    default:
        return QStringLiteral("out");
    }
}

uint QJNodePreviewRenderer::viewMode(const QJNode &node)
{
    const auto page = node.plugin();
    // Without a page plugin the mode is 2, which mezClass shows as "grande".
    return page ? page->viewMode() : 2;
}

bool QJNodePreviewRenderer::isSelected(const QJNode &node)
{
    const auto editor = node.nodeController();
    // Compared by address, so only this very node counts, and no controller means not selected;
    // isPicked follows the same rule.
    return editor && editor->selection().get() == &node;
}

bool QJNodePreviewRenderer::isPicked(const QJNode &node)
{
    const auto editor = node.nodeController();
    return editor && editor->pick().get() == &node;
}

QString QJNodePreviewRenderer::mezClass(const QJNode &node)
{
    // A node that is neither selectable nor pickable gets no class at all, so none of the state
    // classes below apply.
    if (!node.isSelectable() && !node.isPickable())
        return QStringLiteral("");
    QString name = QStringLiteral("mez");
    if (node.isSelected())
        name += QStringLiteral(" selected");
    if (node.isPicked())
        name += QStringLiteral(" picked");
    if (node.editing())
        name += QStringLiteral(" editing");
    if (node.m_locked)
        name += QStringLiteral(" locked");
    if (node.m_hidden)
        name += QStringLiteral(" hidden");
    if (node.m_globalProperties || node.m_globalContent)
        name += QStringLiteral(" global");
    // E.g. a selected, locked node in mode 2 gives "mez selected locked grande"; modes outside 1
    // to 3 add nothing.
    switch (node.viewMode()) {
    case 3:
        name += QStringLiteral(" venti");
        break;
    case 2:
        name += QStringLiteral(" grande");
        break;
    case 1:
        name += QStringLiteral(" tall");
        break;
    default:
        break;
    }
    return name;
}

// Markup -------------------------------------------------------------------------------

QString QJNodePreviewRenderer::previewHTML(QJNode &node)
{
    const QString uidText = node.uid();
    // The several-argument arg fills all placeholders in one pass, so a uid or style containing
    // "%2" is not replaced again. The class is plain "out" here; hover classes arrive only through
    // display.
    const QString outerOpen = QStringLiteral("<div tag='slice' class='out' id='%1' uid='%2' style='%3' >")
                                  .arg(node.outerElementId(), uidText, node.outStyleForPublish(false));
    const QString mezOpen =
        QStringLiteral("<div class='%1' id='%2' uid='%3' >").arg(node.mezClass(), node.mezElementId(), uidText);
    QString label;
    if (node.isSelectable()) {
        const QString title = node.m_slice ? node.m_slice->title() : QString();
        label = QStringLiteral("<div class='cairns_label' >%1</div>")
                    .arg(escapeMarkup(title.isNull() ? QStringLiteral("Template") : title));
    }
    const QString innerOpen =
        QStringLiteral("<div class='in %1' id='%2' uid='%3' style='%4' >")
            .arg(node.innerElementClass(), node.innerElementId(), uidText, node.inStyleForPublish(false, QString()));
    static const QString predrag = QStringLiteral("<div class='predrag'></div>");
    // Ends the inner and mez divs, adds the postdrag marker, then ends the outer div.
    static const QString close = QStringLiteral("</div></div><div class='postdrag'></div></div>");
    // Joined once, sized for all: growing the text piece by piece would
    // reallocate it several times for every block of the page.
    return QStringList{outerOpen, predrag, mezOpen, label, innerOpen, node.innerPreview(), close}.join(QString());
}

QString QJNodePreviewRenderer::innerPreview(QJNode &node)
{
    // A cached preview wins over everything below, so template, value or child changes show only
    // once the cache is flushed.
    if (node.m_rare && !node.m_rare->innerCache.isNull())
        return node.m_rare->innerCache;
    // A slice with a per-instance template reloads and repopulates the node's template on every
    // uncached build.
    if (node.m_slice && !node.m_slice->htmlEach().isNull()) {
        node.setTemplateHTML(node.m_slice->htmlEach());
        node.repopulateTemplate();
    }
    QString text;
    if (node.m_slice && !node.m_slice->cssEach().isEmpty())
        text = QStringLiteral("<style>") + node.m_slice->cssEach() + QStringLiteral("</style>");
    text += node.m_templateHTML;
    text = filterPreview(text);
    const QJNode::NodeList children = node.m_children;
    // A text block's template is its content: no token pass and no "%cairn%",
    // only the numbered child tokens.
    const bool isText = node.m_sliceUid == QLatin1String("text");
    if (!isText)
        node.templatePreviewString(text, node.m_slice, true);
    // Each child renders its own full preview when its token is placed; the last argument is false
    // only for text blocks.
    const auto placed = QJChildTokens::place(text, children.size(),
                                             [&](qsizetype i) { return children.at(i)->previewHTML(); }, !isText);
    // On failure the shared empty markup is returned without caching, so the next call builds
    // again.
    if (!placed)
        return emptyPreview();
    text = *placed;
    node.rare().innerCache = text;
    return text;
}

QString QJNodePreviewRenderer::emptyPreview()
{
    // The same for every empty block of every page: made once.
    static const QString markup = [] {
        // One dot and 149 more, each after a space: 150 dots in 299 characters.
        QString dots = QStringLiteral(".");
        for (int i = 1; i < 150; ++i)
            dots += QStringLiteral(" .");
        return QStringLiteral("<div class='slice empty out'><div class='slice empty in'>") + dropPhrase()
               + QStringLiteral("<div class='cairnsEmptyFiller'>") + dots + QStringLiteral("</div></div></div>");
    }();
    return markup;
}

// The preview filter ------------------------------------------------------------------------

QString QJNodePreviewRenderer::stringByReplacingTag(const QString &tag, const QString &inString,
                                                    const QString &withDummy)
{
    return QJPreviewFilter().boxTag(tag, withDummy).apply(inString);
}

QString QJNodePreviewRenderer::stringByDisablingTag(const QString &tag, const QString &inString)
{
    return QJPreviewFilter().disableTag(tag).apply(inString);
}

QString QJNodePreviewRenderer::stringByDisablingAt(const QString &word, const QString &inString)
{
    return QJPreviewFilter().disableAt(word).apply(inString);
}

QString QJNodePreviewRenderer::stringByFixingFormTag(const QString &tag, const QString &inString)
{
    return QJPreviewFilter().fixFormTag(tag).apply(inString);
}

QString QJNodePreviewRenderer::filterPreview(const QString &text)
{
    return QJPreviewFilter::preview().apply(text);
}

// Live updates ----------------------------------------------------------------------------------

void QJNodePreviewRenderer::changeHoverState(QJNode &node, int state)
{
    // An unchanged state returns early, creating no rare state and scheduling no redisplay.
    if (state == node.hoverState())
        return;
    node.rare().hoverState = state;
    node.setNeedsDisplay();
}

void QJNodePreviewRenderer::setNeedsDisplay(QJNode &node)
{
    // While one display is pending, further requests are absorbed, so many changes within the 0.05
    // delay cost a single display.
    if (node.displayTimer().isPending())
        return;
    // Weak: a node destroyed before the timer fires gets no call.
    std::weak_ptr<QJNode> weakSelf = node.weak_from_this();
    // weak_from_this is empty for a node that no shared_ptr owns; the lock then fails and nothing
    // is displayed.
    node.displayTimer().schedule(0.05, [weakSelf] {
        if (auto self = weakSelf.lock())
            self->display();
    });
}

void QJNodePreviewRenderer::display(QJNode &node)
{
    // Cancelling lets a direct call settle a pending timed one, and frees the timer for the next
    // setNeedsDisplay.
    if (node.m_rare)
        node.m_rare->displayTimer.cancel();
    const auto editor = node.plugin() ? node.nodeController() : nullptr;
    if (!editor)
        return;
    editor->setClassName(node.mezElementId(), node.mezClass());
    editor->setClassName(node.outerElementId(), node.outClass());
}

void QJNodePreviewRenderer::refresh(QJNode &node)
{
    node.m_refreshTimer.cancel();
    const auto editor = node.plugin() ? node.nodeController() : nullptr;
    // Without an editor or a parent nothing is replaced and previewHTML is not built.
    if (!editor || !node._parent())
        return;
    editor->replaceOuterHTML(node.outerElementId(), node.previewHTML());
}

void QJNodePreviewRenderer::setInnerDisplayStyle(QJNode &node, const QString &property, const QString &to)
{
    if (const auto editor = node.plugin() ? node.nodeController() : nullptr)
        editor->setStyleProperty(node.innerElementId(), property, to);
}

void QJNodePreviewRenderer::setOuterDisplayStyle(QJNode &node, const QString &property, const QString &to)
{
    if (const auto editor = node.plugin() ? node.nodeController() : nullptr)
        editor->setStyleProperty(node.outerElementId(), property, to);
}

void QJNodePreviewRenderer::flushCaches(QJNode &node)
{
    // Only rare state that already exists is touched, so flushing never creates it.
    if (node.m_rare)
        node.m_rare->imageCaches = QVariantMap();
    node.flushInnerCache();
}
