// The editing preview of a node: its markup with the elements the editor hit
// tests, the filter that keeps media and scripts inert, the inner cache, and
// the coalesced live updates through the editor interface.

#include "nodes/QJNode.h"

#include "foundation/QJLog.h"
#include "foundation/QJPropertyList.h"
#include "kit/QJFrameworkResources.h"
#include "kit/QJPreviewEditor.h"
#include "kit/QJSlice.h"
#include "nodes/QJChildTokens.h"
#include "nodes/QJPagePlugin.h"
#include "nodes/QJPreviewFilter.h"

#include <mutex>

namespace {

// Replaces "&" first, so the "&" of the "&lt;" and "&gt;" entities added after it is not escaped a
// second time.
QString escapeMarkup(QString text)
{
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return text;
}

QString dropPhrase()
{
    // The phrase is read once, even when several threads ask at the same time; each later call
    // returns the stored text.
    static std::once_flag once;
    static QString phrase;
    std::call_once(once, [] {
        const QString path =
            QJFrameworkResources::pathForResource(QStringLiteral("Localizable"), QStringLiteral("plist"),
                                                  QStringLiteral("English.lproj"));
        // A missing resource gives an empty variant, an empty map and an invalid value, so the
        // phrase becomes "" and the miss is logged once.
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

QString QJNode::mezElementId() const
{
    // Node id and page id together keep the id unique on the page; nid "4" on page "7" gives
    // "slice_mez_4_7".
    return QStringLiteral("slice_mez_%1_%2").arg(nid(), pageID());
}

QString QJNode::outerElementId() const
{
    return QStringLiteral("cairns_out_%1_%2").arg(nid(), pageID());
}

QString QJNode::innerElementClass()
{
    // A null cache means not yet computed; a node without a slice stores "" (empty but not null),
    // so it is not recomputed. Uid "com.x.block" gives "com_x_block_cairn".
    if (m_cachedInnerElementClass.isNull()) {
        m_cachedInnerElementClass = m_slice ? QString(m_slice->uid()).replace(QLatin1Char('.'), QLatin1Char('_'))
                                                  + QStringLiteral("_cairn")
                                            : QStringLiteral("");
    }
    return m_cachedInnerElementClass;
}

QString QJNode::outClass() const
{
    // Hover states 1 to 3 mark where a drag would drop; any other value gives the plain class.
    switch (m_hoverState) {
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

uint QJNode::viewMode() const
{
    const auto page = plugin();
    // A node outside any page reports 2, which mezClass renders as " grande".
    return page ? page->viewMode() : 2;
}

bool QJNode::isSelected() const
{
    const auto editor = nodeController();
    // Compares by address: only the editor's selected node itself matches, not a copy or a child.
    return editor && editor->selection().get() == this;
}

bool QJNode::isPicked() const
{
    const auto editor = nodeController();
    return editor && editor->pick().get() == this;
}

QString QJNode::mezClass() const
{
    // A node that can be neither selected nor picked gets no mez class, so none of the state words
    // below apply to it.
    if (!isSelectable() && !isPickable())
        return QStringLiteral("");
    // Words are added in a fixed order; a selected, locked node in view mode 3 gives "mez selected
    // locked venti", and modes other than 1 to 3 add no size word.
    QString name = QStringLiteral("mez");
    if (isSelected())
        name += QStringLiteral(" selected");
    if (isPicked())
        name += QStringLiteral(" picked");
    if (editing())
        name += QStringLiteral(" editing");
    if (m_locked)
        name += QStringLiteral(" locked");
    if (m_hidden)
        name += QStringLiteral(" hidden");
    if (m_globalProperties || m_globalContent)
        name += QStringLiteral(" global");
    switch (viewMode()) {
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

QString QJNode::previewHTML()
{
    const QString uidText = m_uid;
    // Nesting: outer div, predrag, mez div, optional label, inner div and its content; the close
    // text ends the inner and mez divs, adds postdrag and then ends the outer div.
    const QString outerOpen = QStringLiteral("<div tag='slice' class='out' id='%1' uid='%2' style='%3' >")
                                  .arg(outerElementId(), uidText, outStyleForPublish(false));
    const QString mezOpen = QStringLiteral("<div class='%1' id='%2' uid='%3' >").arg(mezClass(), mezElementId(), uidText);
    QString label;
    if (isSelectable()) {
        const QString title = m_slice ? m_slice->title() : QString();
        // The slice title is escaped because it is shown as text; a node without a slice, or with
        // a null title, is labelled "Template".
        label = QStringLiteral("<div class='cairns_label' >%1</div>")
                    .arg(escapeMarkup(title.isNull() ? QStringLiteral("Template") : title));
    }
    const QString innerOpen = QStringLiteral("<div class='in %1' id='%2' uid='%3' style='%4' >")
                                  .arg(innerElementClass(), innerElementId(), uidText, inStyleForPublish(false, QString()));
    static const QString predrag = QStringLiteral("<div class='predrag'></div>");
    static const QString close = QStringLiteral("</div></div><div class='postdrag'></div></div>");
    // Joined once, sized for all: growing the text piece by piece would
    // reallocate it several times for every block of the page.
    return QStringList{outerOpen, predrag, mezOpen, label, innerOpen, innerPreview(), close}.join(QString());
}

QString QJNode::innerPreview()
{
    // A non-null cache is returned without touching the slice or the children.
    if (!m_innerCache.isNull())
        return m_innerCache;
    // On each cache miss the template is reset from the slice's HTML and repopulated before it is
    // rendered.
    if (m_slice && !m_slice->htmlEach().isNull()) {
        setTemplateHTML(m_slice->htmlEach());
        repopulateTemplate();
    }
    QString text;
    // Per-block CSS is embedded as a style element in front of the template markup.
    if (m_slice && !m_slice->cssEach().isEmpty())
        text = QStringLiteral("<style>") + m_slice->cssEach() + QStringLiteral("</style>");
    text += m_templateHTML;
    // Filtering runs before the children are placed, so their markup, already filtered in their
    // own innerPreview, is not filtered again.
    text = filterPreview(text);
    const NodeList children = m_children;
    // A text block's template is its content: no token pass and no "%cairn%",
    // only the numbered child tokens.
    const bool isText = m_sliceUid == QLatin1String("text");
    if (!isText)
        templatePreviewString(text, m_slice, true);
    // Children are rendered only through this callback, by index into the copied list.
    const auto placed = QJChildTokens::place(text, children.size(),
                                             [&](qsizetype i) { return children.at(i)->previewHTML(); }, !isText);
    // When placement fails, the empty preview is returned and nothing is cached, so the next call
    // tries again.
    if (!placed)
        return emptyPreview();
    text = *placed;
    m_innerCache = text;
    return text;
}

QString QJNode::emptyPreview()
{
    // The same for every empty block of every page: made once.
    static const QString markup = [] {
        // One dot plus 149 " ." pieces gives 150 dots separated by spaces.
        QString dots = QStringLiteral(".");
        for (int i = 1; i < 150; ++i)
            dots += QStringLiteral(" .");
        return QStringLiteral("<div class='slice empty out'><div class='slice empty in'>") + dropPhrase()
               + QStringLiteral("<div class='cairnsEmptyFiller'>") + dots + QStringLiteral("</div></div></div>");
    }();
    return markup;
}

// The preview filter ------------------------------------------------------------------------

QString QJNode::stringByReplacingTag(const QString &tag, const QString &inString, const QString &withDummy)
{
    // Each helper builds a filter with one step and applies it to the given text.
    return QJPreviewFilter().boxTag(tag, withDummy).apply(inString);
}

QString QJNode::stringByDisablingTag(const QString &tag, const QString &inString)
{
    return QJPreviewFilter().disableTag(tag).apply(inString);
}

QString QJNode::stringByDisablingAt(const QString &word, const QString &inString)
{
    return QJPreviewFilter().disableAt(word).apply(inString);
}

QString QJNode::stringByFixingFormTag(const QString &tag, const QString &inString)
{
    return QJPreviewFilter().fixFormTag(tag).apply(inString);
}

QString QJNode::filterPreview(const QString &text)
{
    return QJPreviewFilter::preview().apply(text);
}

// Live updates ----------------------------------------------------------------------------------

void QJNode::changeHoverState(int state)
{
    // Setting the current state again schedules no redraw.
    if (state == m_hoverState)
        return;
    m_hoverState = state;
    setNeedsDisplay();
}

void QJNode::setNeedsDisplay()
{
    // While a redraw is pending, further calls merge into it, so a burst of changes within 0.05
    // leads to a single display.
    if (m_displayTimer.isPending())
        return;
    // Weak: a node destroyed before the timer fires gets no call.
    std::weak_ptr<QJNode> weakSelf = weak_from_this();
    m_displayTimer.schedule(0.05, [weakSelf] {
        if (auto self = weakSelf.lock())
            self->display();
    });
}

void QJNode::display()
{
    // Cancelling here also drops a pending redraw when display is called directly.
    m_displayTimer.cancel();
    // A node without a page does not ask for a controller.
    const auto editor = plugin() ? nodeController() : nullptr;
    if (!editor)
        return;
    // Only the two class attributes change; the markup stays in place, whereas refresh replaces
    // all of it.
    editor->setClassName(mezElementId(), mezClass());
    editor->setClassName(outerElementId(), outClass());
}

void QJNode::refresh()
{
    m_refreshTimer.cancel();
    const auto editor = plugin() ? nodeController() : nullptr;
    // A node without a parent is never replaced in the preview.
    if (!editor || !_parent())
        return;
    editor->replaceOuterHTML(outerElementId(), previewHTML());
}

void QJNode::setInnerDisplayStyle(const QString &property, const QString &to)
{
    if (const auto editor = plugin() ? nodeController() : nullptr)
        editor->setStyleProperty(innerElementId(), property, to);
}

void QJNode::setOuterDisplayStyle(const QString &property, const QString &to)
{
    if (const auto editor = plugin() ? nodeController() : nullptr)
        editor->setStyleProperty(outerElementId(), property, to);
}

void QJNode::flushCaches()
{
    // Image caches are reset to an empty map before the inner markup cache is flushed.
    m_imageCaches = QVariantMap();
    flushInnerCache();
}
