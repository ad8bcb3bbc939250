/*
 * Produces one node's published output from outside the node: the wrapped markup with optional
 * comments, indents and breaks, its layout and style CSS, the per-block CSS, PHP and JavaScript
 * gathered over its subtree, library needs, asset lists and the set of block types. Each method
 * takes the node and reads its fields directly, while children are reached through their own
 * QJNode methods such as contentHTMLWithPrefix, cssEach and jsEach. Formatting switches come from
 * the user defaults on every call. The block-type list is stored on the node with setCachedSlices
 * and reused for subtrees through cachedSlices.
 */
#include "nodes/QJNodeOutputRenderer.h"

#include "nodes/QJNode.h"

#include "foundation/QJUserDefaults.h"
#include "host/RMColor.h"
#include "kit/QJSlice.h"
#include "nodes/QJCSSString.h"
#include "nodes/QJChildTokens.h"
#include "nodes/QJNodeLiterals.h"
#include "nodes/QJPagePlugin.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <algorithm>

using QJNodeLiterals::format;

namespace {

// Swaps a null string for an empty, non-null one.
QString nonNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// A comment must not hold "--": a block title such as "a-->b" would end it.
QString commentSafe(QString text)
{
    // A single pass turns "----" into "- -- -"; the second pass gives "- - - -".
    while (text.contains(QLatin1String("--")))
        text.replace(QLatin1String("--"), QLatin1String("- -"));
    return text;
}

bool isPlainIdentifier(const QString &id)
{
    // True only for a non-empty id of ASCII letters, digits, "_" and "$" not opening with a digit,
    // which can follow "cairns." as a dotted member.
    if (id.isEmpty() || id.at(0).isDigit())
        return false;
    return std::all_of(id.begin(), id.end(), [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
               || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') || c == QLatin1Char('$');
    });
}

} // namespace

// Markup ---------------------------------------------------------------------------

bool QJNodeOutputRenderer::shouldAddComments()
{
    // Nothing is cached: the setting is read each time a node's markup is built.
    return QJUserDefaults::standard().boolForKey(QStringLiteral("cairnsAddHTMLComments"));
}

bool QJNodeOutputRenderer::shouldAddIndents()
{
    return QJUserDefaults::standard().boolForKey(QStringLiteral("cairnsAddHTMLIndents"));
}

bool QJNodeOutputRenderer::shouldAddLinebreaks()
{
    return QJUserDefaults::standard().boolForKey(QStringLiteral("cairnsAddHTMLLinebreaks"));
}

QString QJNodeOutputRenderer::contentHTMLWithPrefix(QJNode &node, const QString &prefix,
                                                    const std::shared_ptr<QJPagePlugin> &page)
{
    // setPlugin walks the subtree; each child stores the page again as it renders.
    if (node.plugin() != page)
        node.setPlugin(page);
    // A non-null per-block HTML, even an empty one, resets the node's template and refills it
    // before anything is written.
    if (node.m_slice && !node.m_slice->htmlEach().isNull()) {
        node.setTemplateHTML(node.m_slice->htmlEach());
        node.repopulateTemplate();
    }
    // Wrappers indent two spaces past prefix and inner content four more: prefix "" gives "  " and
    // "      "; with indents off both are empty.
    const QString indent = shouldAddIndents() ? prefix + QStringLiteral("  ") : QStringLiteral("");
    const QString lineBreak = shouldAddLinebreaks() ? QStringLiteral("\n") : QStringLiteral("");
    // Joined once, sized for all: the inner markup holds the children's.
    return QStringList{node.preCommentWithPrefix(prefix),
                       format(QJNodeLiterals::outerOpen, {indent, node.outerElementId(), node.innerElementId(),
                                                          node.innerElementClass(), lineBreak}),
                       node.innerContentWithPrefix(indent + QStringLiteral("    ")),
                       format(QJNodeLiterals::outerClose, {indent, lineBreak}), node.postCommentWithPrefix(prefix)}
        .join(QString());
}

QString QJNodeOutputRenderer::innerContentWithPrefix(QJNode &node, const QString &prefix)
{
    // The node's own markup, built with the indent flag, is the text QJChildTokens::place works
    // on.
    const QString text = node.publishString(prefix, shouldAddIndents());
    // Taken as a local copy so each child is called by a stable index.
    const QJNode::NodeList children = node.m_children;
    const auto page = node.plugin();
    // Every child renders with this node's inner prefix and its current page; when place gives
    // nothing, the fixed empty slice is used.
    const auto placed = QJChildTokens::place(text, children.size(), [&](qsizetype i) {
        return children.at(i)->contentHTMLWithPrefix(prefix, page);
    });
    return placed ? *placed : emptyContent();
}

QString QJNodeOutputRenderer::emptyContent()
{
    return QString::fromLatin1(QJNodeLiterals::emptyContent);
}

QString QJNodeOutputRenderer::commentHTML(const QJNode &node)
{
    // Only the title passes through commentSafe; the nid goes in unchanged.
    return format(QJNodeLiterals::comment, {commentSafe(node.nodeTitle()), node.nid()});
}

QString QJNodeOutputRenderer::preCommentWithPrefix(const QJNode &node, const QString &prefix)
{
    if (!shouldAddComments())
        return QStringLiteral("");
    const QString lineBreak = shouldAddLinebreaks() ? QStringLiteral("\n") : QStringLiteral("");
    // Line break, prefix when indenting, the comment and another break; with all switches off it
    // is the bare comment.
    return lineBreak + (shouldAddIndents() ? prefix : QString()) + node.commentHTML() + lineBreak;
}

QString QJNodeOutputRenderer::postCommentWithPrefix(const QJNode &node, const QString &prefix)
{
    if (!shouldAddComments())
        return QStringLiteral("");
    const QString lineBreak = shouldAddLinebreaks() ? QStringLiteral("\n") : QStringLiteral("");
    // The closing comment ends with two breaks and starts with none.
    return (shouldAddIndents() ? prefix : QString()) + node.commentHTML() + lineBreak + lineBreak;
}

// Layout CSS ---------------------------------------------------------------------------

QString QJNodeOutputRenderer::valueToPx(int value)
{
    return QJBoxSides::px(value);
}

// Mode 1 at 100 percent writes no width, at 60 "\twidth: 60%;\n"; modes 2 and 3 need a fixed width
// above zero, and mode 3 then floats left.
QString QJNodeOutputRenderer::outStyleForPublish(const QJNode &node, bool)
{
    QString css;
    if (node.m_widthMode == 1 && node.m_width != 100)
        css += format(QJNodeLiterals::percentWidth, {QString::number(node.m_width)});
    if ((node.m_widthMode == 2 || node.m_widthMode == 3) && node.m_fixedWidth > 0)
        css += format(QJNodeLiterals::pixelWidth, {QString::number(node.m_fixedWidth)});
    if (node.m_widthMode == 3 && node.m_fixedWidth > 0)
        css += QString::fromLatin1(QJNodeLiterals::floatLeft);
    // Position 0 zeroes margin-left and 2 zeroes margin-right; any other value writes neither.
    if (node.m_position == 0)
        css += QString::fromLatin1(QJNodeLiterals::marginLeft);
    else if (node.m_position == 2)
        css += QString::fromLatin1(QJNodeLiterals::marginRight);
    return css;
}

QString QJNodeOutputRenderer::inStyleForPublish(QJNode &node, bool forPublish, const QString &withPath)
{
    QString css;
    css.reserve(256); // a few declarations: grown once, not once for each
    // A colour for mode 1; for mode 2 the image URL is resolved with the given path and escaped,
    // and an empty result writes no line.
    if (node.m_backgroundMode == 1)
        css += format(QJNodeLiterals::backgroundColor, {RMColor::htmlColorString(node.m_backgroundColor)});
    if (node.m_backgroundMode == 2 && !node.m_backgroundImage.isEmpty()) {
        const QString image = node.stringForCustomWithURL(QStringLiteral("default###backgroundImage"),
                                                          node.m_backgroundImage, forPublish, withPath);
        if (!image.isEmpty())
            css += format(QJNodeLiterals::backgroundImage, {QJCSSString::stringEscapedForDoubleQuotedString(image)});
    }
    // Each helper returns empty text to mean no declaration.
    if (const QString value = node.borderStyle(); !value.isEmpty())
        css += format(QJNodeLiterals::border, {value});
    if (const QString value = node.borderWidthStyle(); !value.isEmpty())
        css += format(QJNodeLiterals::borderWidth, {value});
    // The same radius text is written under the -moz-, -webkit- and standard names.
    if (const QString value = node.borderRadiusStyle(); !value.isEmpty()) {
        css += format(QJNodeLiterals::mozRadius, {value});
        css += format(QJNodeLiterals::webkitRadius, {value});
        css += format(QJNodeLiterals::radius, {value});
    }
    if (const QString value = node.marginStyle(); !value.isEmpty())
        css += format(QJNodeLiterals::margin, {value});
    if (const QString value = node.paddingStyle(); !value.isEmpty())
        css += format(QJNodeLiterals::padding, {value});
    return css.isEmpty() ? QString() : css; // null when no declaration applies, though reserved
}

QString QJNodeOutputRenderer::borderStyle(const QJNode &node)
{
    // Gives "solid <colour>" when the border has an effect; the widths go out on their own line.
    return node.m_border.hasEffect() ? format(QJNodeLiterals::solid, {RMColor::htmlColorString(node.m_borderColor)})
                                : QStringLiteral("");
}

QString QJNodeOutputRenderer::borderWidthStyle(const QJNode &node)
{
    return node.m_border.cssText(QJBoxSides::Shape::Widths);
}

QString QJNodeOutputRenderer::borderRadiusStyle(const QJNode &node)
{
    return node.m_borderRadius.cssText(QJBoxSides::Shape::Corners);
}

QString QJNodeOutputRenderer::marginStyle(const QJNode &node)
{
    return node.m_margin.cssText(QJBoxSides::Shape::Widths);
}

QString QJNodeOutputRenderer::paddingStyle(const QJNode &node)
{
    return node.m_padding.cssText(QJBoxSides::Shape::Widths);
}

// Per-block files ------------------------------------------------------------------------

QString QJNodeOutputRenderer::cssEach(QJNode &node)
{
    QString css;
    // Order: the block's CSS resolved against "../", the outer element rule, the inner element
    // rule, then each child's CSS in child order.
    if (node.m_slice && !node.m_slice->cssEach().isNull())
        css += node.templateString(node.m_slice->cssEach(), QStringLiteral("../"));
    if (const QString out = node.outStyleForPublish(true); !out.isEmpty())
        css += format(QJNodeLiterals::cssRule, {node.outerElementId(), out});
    if (const QString in = node.inStyleForPublish(true, QStringLiteral("../")); !in.isEmpty())
        css += format(QJNodeLiterals::cssRule, {node.innerElementId(), in});
    // Iterates what _children() returns, each child recursing through its own cssEach.
    for (const auto &child : node._children())
        css += child->cssEach();
    // Null, not empty, when neither the node nor any descendant wrote CSS.
    return css.isEmpty() ? QString() : css;
}

QString QJNodeOutputRenderer::phpEach(QJNode &node)
{
    QString php;
    // The block's PHP, resolved against "../", followed by every child's in turn; null when
    // nothing was written.
    if (node.m_slice && !node.m_slice->phpEach().isNull())
        php += node.templateString(node.m_slice->phpEach(), QStringLiteral("../"));
    for (const auto &child : node._children())
        php += child->phpEach();
    return php.isEmpty() ? QString() : php;
}

QString QJNodeOutputRenderer::scriptMember(const QString &id)
{
    if (isPlainIdentifier(id))
        return QStringLiteral("cairns.") + id;
    // Compact JSON adds no whitespace or newline, and its quoting makes any id a valid string key:
    // "x-y" yields cairns["x-y"].
    const QString literal = QString::fromUtf8(QJsonDocument(QJsonArray{id}).toJson(QJsonDocument::Compact));
    // "[\"...\"]" from the one-item array is exactly the member access.
    return QStringLiteral("cairns") + literal;
}

QString QJNodeOutputRenderer::jsClosureScript(const QString &text, bool useJQuery, const QString &id)
{
    const QString member = scriptMember(id);
    // The head names the id in its comment and uses the member twice, for the empty object and for
    // the closure's result; the tail passes the member in.
    QString script = format(QJNodeLiterals::closureHead, {id, member, member});
    if (useJQuery)
        script += QString::fromLatin1(QJNodeLiterals::closureJQuery);
    script += text;
    script += format(QJNodeLiterals::closureTail, {member});
    return script;
}

QString QJNodeOutputRenderer::jsEach(QJNode &node)
{
    // Begins as empty non-null text, so the result is never null.
    QString js = QStringLiteral("");
    // An empty script template is skipped here, though CSS and PHP skip only a null one; the body
    // is resolved with an empty path.
    if (node.m_slice && !node.m_slice->jsEach().isEmpty()) {
        const QString body = node.templateString(node.m_slice->jsEach(), QStringLiteral(""));
        if (node.m_slice->javascriptClosure()) {
            const QString library = node.m_slice->javascriptLib();
            // The jQuery aliases go into the closure for "jQuery" and "jQuery UI" blocks only.
            js += jsClosureScript(body, library == QLatin1String("jQuery") || library == QLatin1String("jQuery UI"),
                                  node.innerElementId());
        } else {
            js += body;
        }
    }
    for (const auto &child : node._children())
        js += nonNull(child->jsEach());
    return js;
}

QString QJNodeOutputRenderer::cssPage(const QJNode &node)
{
    // A null string when the node has no block type.
    return node.m_slice ? node.m_slice->cssPage() : QString();
}

QString QJNodeOutputRenderer::phpPage(QJNode &node)
{
    return node.m_slice ? node.m_slice->phpPage() : QString();
}

QString QJNodeOutputRenderer::jsPage(QJNode &node)
{
    return node.m_slice ? node.m_slice->jsPage() : QString();
}

// Needs and assets --------------------------------------------------------------------------

namespace {

template <class Own>
bool anyInSubtree(const QJNode &node, const Own &own)
{
    // Checks the node first, then each child subtree in order, stopping at the first true.
    if (own(node))
        return true;
    const auto children = node._children();
    return std::any_of(children.begin(), children.end(),
                       [&](const auto &child) { return anyInSubtree(*child, own); });
}

bool usesLibrary(const QJNode &node, std::initializer_list<const char *> names)
{
    const auto slice = node.slice();
    if (!slice)
        return false;
    // Any exact match among the names is enough; a node without a block type never matches.
    const QString library = slice->javascriptLib();
    return std::any_of(names.begin(), names.end(), [&](const char *name) { return library == QLatin1String(name); });
}

template <class Own>
void collect(const QJNode &node, QStringList &list, const Own &own)
{
    // Post-order: descendants' lists are appended before the node's own, with duplicates kept.
    for (const auto &child : node._children())
        collect(*child, list, own);
    if (const auto slice = node.slice())
        list += own(*slice).value_or(QStringList());
}

void gatherSlices(QJNode &node, QJNode::SliceList &list)
{
    // One entry per block type: by uid, so that a type counts once even when a
    // library reload has made a second object for it; by identity without a uid.
    const auto add = [&](const std::shared_ptr<QJSlice> &slice) {
        if (!slice)
            return;
        const QString uid = slice->uid();
        const bool present = std::any_of(list.cbegin(), list.cend(), [&](const std::shared_ptr<QJSlice> &other) {
            // The same object or the same non-empty uid counts as present; slices with empty uids
            // are compared by pointer only.
            return other == slice || (!uid.isEmpty() && other->uid() == uid);
        });
        if (!present)
            list.append(slice);
    };
    // The node's own type goes first, then each child's, keeping depth-first order.
    add(node.slice());
    for (const auto &child : node._children()) {
        // A cached subtree answers from its cache; the order stays depth-first.
        if (const auto cached = child->cachedSlices()) {
            for (const auto &slice : *cached)
                add(slice);
        } else {
            gatherSlices(*child, list);
        }
    }
}

} // namespace

bool QJNodeOutputRenderer::needsJQuery(const QJNode &node)
{
    // Also true for any jQuery UI block in the subtree.
    return anyInSubtree(node, [](const QJNode &each) { return usesLibrary(each, {"jQuery", "jQuery UI"}); });
}

bool QJNodeOutputRenderer::needsJQueryUI(const QJNode &node)
{
    return anyInSubtree(node, [](const QJNode &each) { return usesLibrary(each, {"jQuery UI"}); });
}

bool QJNodeOutputRenderer::needsMooTools(const QJNode &node)
{
    return anyInSubtree(node, [](const QJNode &each) { return usesLibrary(each, {"MooTools"}); });
}

bool QJNodeOutputRenderer::needsJavascript(QJNode &node)
{
    const QString page = node.jsPage();
    // Only an empty, non-null page script with an empty jsEach gives false; jsEach is built just
    // for that case.
    return !(page.isEmpty() && !page.isNull() && node.jsEach().isEmpty());
}

QStringList QJNodeOutputRenderer::assets(const QJNode &node)
{
    QStringList list;
    // Asset lists of the whole subtree, children before the node.
    collect(node, list, [](const QJSlice &slice) { return slice.assets(); });
    return list;
}

QStringList QJNodeOutputRenderer::siteAssets(const QJNode &node)
{
    QStringList list;
    collect(node, list, [](const QJSlice &slice) { return slice.siteAssets(); });
    return list;
}

std::optional<QJNodeOutputRenderer::SliceList> QJNodeOutputRenderer::slices(QJNode &node)
{
    // A cached list is returned at once; an empty gather is not stored, so it repeats on later
    // calls.
    if (auto cached = node.cachedSlices())
        return cached;
    SliceList list;
    gatherSlices(node, list);
    if (list.isEmpty())
        return std::nullopt;
    // Stored on the node, where gatherSlices on a parent can read it through cachedSlices.
    node.setCachedSlices(list);
    return list;
}

void QJNodeOutputRenderer::makeChildrenPerformSelector(QJNode &node, const std::function<void(QJNode &)> &operation)
{
    // Runs the operation on the node, then on every descendant through each child's own method,
    // parents first.
    operation(node);
    for (const auto &child : node._children())
        child->makeChildrenPerformSelector(operation);
}
