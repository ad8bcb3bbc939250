// What one node contributes to a published page: wrappers, comments, content
// with its children, layout CSS, per-block CSS, JavaScript and PHP, library
// needs and asset lists.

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

// A null string becomes an empty, non-null one; any other text passes through unchanged.
QString nonNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// A comment must not hold "--": a block title such as "a-->b" would end it.
QString commentSafe(QString text)
{
    // One replace pass can leave a pair: "---" becomes "- --", so the loop runs again to give "- -
    // -".
    while (text.contains(QLatin1String("--")))
        text.replace(QLatin1String("--"), QLatin1String("- -"));
    return text;
}

bool isPlainIdentifier(const QString &id)
{
    // Only ASCII letters, digits, "_" and "$", with no leading digit, may follow "cairns."; an
    // empty id, "1a" or "x-y" gives false and takes the bracket form.
    if (id.isEmpty() || id.at(0).isDigit())
        return false;
    return std::all_of(id.begin(), id.end(), [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
               || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') || c == QLatin1Char('$');
    });
}

} // namespace

// Markup ---------------------------------------------------------------------------

bool QJNode::shouldAddComments()
{
    // Read from the user defaults on each call, so every node rendered sees the current setting.
    return QJUserDefaults::standard().boolForKey(QStringLiteral("cairnsAddHTMLComments"));
}

bool QJNode::shouldAddIndents()
{
    return QJUserDefaults::standard().boolForKey(QStringLiteral("cairnsAddHTMLIndents"));
}

bool QJNode::shouldAddLinebreaks()
{
    return QJUserDefaults::standard().boolForKey(QStringLiteral("cairnsAddHTMLLinebreaks"));
}

QString QJNode::contentHTMLWithPrefix(const QString &prefix, const std::shared_ptr<QJPagePlugin> &page)
{
    // setPlugin walks the subtree; each child stores the page again as it renders.
    if (plugin() != page)
        setPlugin(page);
    // A null per-block HTML leaves the template as it is; any other value, even an empty one,
    // replaces it and is repopulated before output.
    if (m_slice && !m_slice->htmlEach().isNull()) {
        setTemplateHTML(m_slice->htmlEach());
        repopulateTemplate();
    }
    // With indents on, prefix "  " puts the wrappers at four spaces and the inner content at
    // eight; with them off both are empty and prefix is dropped.
    const QString indent = shouldAddIndents() ? prefix + QStringLiteral("  ") : QStringLiteral("");
    const QString lineBreak = shouldAddLinebreaks() ? QStringLiteral("\n") : QStringLiteral("");
    // Joined once, sized for all: the inner markup holds the children's.
    return QStringList{preCommentWithPrefix(prefix),
                       format(QJNodeLiterals::outerOpen,
                              {indent, outerElementId(), innerElementId(), innerElementClass(), lineBreak}),
                       innerContentWithPrefix(indent + QStringLiteral("    ")),
                       format(QJNodeLiterals::outerClose, {indent, lineBreak}), postCommentWithPrefix(prefix)}
        .join(QString());
}

QString QJNode::innerContentWithPrefix(const QString &prefix)
{
    // QJChildTokens::place receives this text, the child count and a callback that renders child i
    // with the same prefix and page; when it yields no text the fixed empty-slice markup is used.
    const QString text = publishString(prefix, shouldAddIndents());
    // A local copy, so the list walked cannot change under a child's render.
    const NodeList children = m_children;
    const auto page = plugin();
    const auto placed = QJChildTokens::place(text, children.size(), [&](qsizetype i) {
        return children.at(i)->contentHTMLWithPrefix(prefix, page);
    });
    return placed ? *placed : emptyContent();
}

QString QJNode::emptyContent()
{
    return QString::fromLatin1(QJNodeLiterals::emptyContent);
}

QString QJNode::commentHTML() const
{
    // The title is made comment-safe; nid goes in as it is.
    return format(QJNodeLiterals::comment, {commentSafe(nodeTitle()), nid()});
}

QString QJNode::preCommentWithPrefix(const QString &prefix) const
{
    if (!shouldAddComments())
        return QStringLiteral("");
    const QString lineBreak = shouldAddLinebreaks() ? QStringLiteral("\n") : QStringLiteral("");
    // Break, prefix when indenting, comment, break; with breaks and indents off only the comment
    // remains.
    return lineBreak + (shouldAddIndents() ? prefix : QString()) + commentHTML() + lineBreak;
}

QString QJNode::postCommentWithPrefix(const QString &prefix) const
{
    if (!shouldAddComments())
        return QStringLiteral("");
    const QString lineBreak = shouldAddLinebreaks() ? QStringLiteral("\n") : QStringLiteral("");
    // The closing comment puts two breaks after itself and none before.
    return (shouldAddIndents() ? prefix : QString()) + commentHTML() + lineBreak + lineBreak;
}

// Layout CSS ---------------------------------------------------------------------------

QString QJNode::valueToPx(int value)
{
    return QJBoxSides::px(value);
}

// Width mode 1 writes a percent width unless it is 100, modes 2 and 3 a pixel width when above
// zero, and mode 3 adds float: left; mode 3 with 300 gives "\twidth: 300px;\n\tfloat: left;\n".
QString QJNode::outStyleForPublish(bool) const
{
    QString css;
    if (m_widthMode == 1 && m_width != 100)
        css += format(QJNodeLiterals::percentWidth, {QString::number(m_width)});
    if ((m_widthMode == 2 || m_widthMode == 3) && m_fixedWidth > 0)
        css += format(QJNodeLiterals::pixelWidth, {QString::number(m_fixedWidth)});
    if (m_widthMode == 3 && m_fixedWidth > 0)
        css += QString::fromLatin1(QJNodeLiterals::floatLeft);
    // Position 0 zeroes the left margin, 2 the right; other values write neither.
    if (m_position == 0)
        css += QString::fromLatin1(QJNodeLiterals::marginLeft);
    else if (m_position == 2)
        css += QString::fromLatin1(QJNodeLiterals::marginRight);
    return css;
}

QString QJNode::inStyleForPublish(bool forPublish, const QString &withPath)
{
    QString css;
    css.reserve(256); // a few declarations: grown once, not once for each
    // Mode 1 writes the background colour; mode 2 needs a non-empty image whose resolved URL is
    // escaped for the double quotes of url("...").
    if (m_backgroundMode == 1)
        css += format(QJNodeLiterals::backgroundColor, {RMColor::htmlColorString(m_backgroundColor)});
    if (m_backgroundMode == 2 && !m_backgroundImage.isEmpty()) {
        const QString image = stringForCustomWithURL(QStringLiteral("default###backgroundImage"), m_backgroundImage,
                                                     forPublish, withPath);
        if (!image.isEmpty())
            css += format(QJNodeLiterals::backgroundImage, {QJCSSString::stringEscapedForDoubleQuotedString(image)});
    }
    // Each declaration is written only when its helper gives non-empty text.
    if (const QString value = borderStyle(); !value.isEmpty())
        css += format(QJNodeLiterals::border, {value});
    if (const QString value = borderWidthStyle(); !value.isEmpty())
        css += format(QJNodeLiterals::borderWidth, {value});
    // One radius value goes out three times: under -moz-, -webkit- and the plain name.
    if (const QString value = borderRadiusStyle(); !value.isEmpty()) {
        css += format(QJNodeLiterals::mozRadius, {value});
        css += format(QJNodeLiterals::webkitRadius, {value});
        css += format(QJNodeLiterals::radius, {value});
    }
    if (const QString value = marginStyle(); !value.isEmpty())
        css += format(QJNodeLiterals::margin, {value});
    if (const QString value = paddingStyle(); !value.isEmpty())
        css += format(QJNodeLiterals::padding, {value});
    return css.isEmpty() ? QString() : css; // null when no declaration applies, though reserved
}

QString QJNode::borderStyle() const
{
    // An empty string when the border has no effect, so inStyleForPublish skips the border line;
    // the widths come separately from borderWidthStyle.
    return m_border.hasEffect() ? format(QJNodeLiterals::solid, {RMColor::htmlColorString(m_borderColor)})
                                : QStringLiteral("");
}

QString QJNode::borderWidthStyle() const
{
    return m_border.cssText(QJBoxSides::Shape::Widths);
}

QString QJNode::borderRadiusStyle() const
{
    return m_borderRadius.cssText(QJBoxSides::Shape::Corners);
}

QString QJNode::marginStyle() const
{
    return m_margin.cssText(QJBoxSides::Shape::Widths);
}

QString QJNode::paddingStyle() const
{
    return m_padding.cssText(QJBoxSides::Shape::Widths);
}

// Per-block files ------------------------------------------------------------------------

QString QJNode::cssEach()
{
    QString css;
    // The block's CSS template is resolved with "../" as path, then the outer and inner rules
    // follow, then every child's CSS depth-first; a rule reads like "\n#<outer id> {\n\twidth:
    // 50%;\n}\n".
    if (m_slice && !m_slice->cssEach().isNull())
        css += templateString(m_slice->cssEach(), QStringLiteral("../"));
    if (const QString out = outStyleForPublish(true); !out.isEmpty())
        css += format(QJNodeLiterals::cssRule, {outerElementId(), out});
    if (const QString in = inStyleForPublish(true, QStringLiteral("../")); !in.isEmpty())
        css += format(QJNodeLiterals::cssRule, {innerElementId(), in});
    for (const auto &child : NodeList(m_children))
        css += child->cssEach();
    // Null rather than empty when nothing at all was written.
    return css.isEmpty() ? QString() : css;
}

QString QJNode::phpEach()
{
    QString php;
    // As in cssEach: the block's PHP resolved with "../" first, then the children's in order; null
    // when all are empty.
    if (m_slice && !m_slice->phpEach().isNull())
        php += templateString(m_slice->phpEach(), QStringLiteral("../"));
    for (const auto &child : NodeList(m_children))
        php += child->phpEach();
    return php.isEmpty() ? QString() : php;
}

QString QJNode::scriptMember(const QString &id)
{
    if (isPlainIdentifier(id))
        return QStringLiteral("cairns.") + id;
    // JSON quoting escapes quotes and backslashes in the id; "x-y" gives ["x-y"] and so
    // cairns["x-y"].
    const QString literal = QString::fromUtf8(QJsonDocument(QJsonArray{id}).toJson(QJsonDocument::Compact));
    // "[\"...\"]" from the one-item array is exactly the member access.
    return QStringLiteral("cairns") + literal;
}

QString QJNode::jsClosureScript(const QString &text, bool useJQuery, const QString &id)
{
    const QString member = scriptMember(id);
    // The id goes only into the leading comment; the member is both the object created and the
    // target of the closure, and the tail passes it in as cairn.
    QString script = format(QJNodeLiterals::closureHead, {id, member, member});
    if (useJQuery)
        script += QString::fromLatin1(QJNodeLiterals::closureJQuery);
    script += text;
    script += format(QJNodeLiterals::closureTail, {member});
    return script;
}

QString QJNode::jsEach()
{
    // Starts non-null, so a subtree without script returns "" instead of a null string.
    QString js = QStringLiteral("");
    // Unlike CSS and PHP, an empty script template is skipped too, and its body is resolved with
    // an empty path rather than "../".
    if (m_slice && !m_slice->jsEach().isEmpty()) {
        const QString body = templateString(m_slice->jsEach(), QStringLiteral(""));
        if (m_slice->javascriptClosure()) {
            const QString library = m_slice->javascriptLib();
            // Only "jQuery" and "jQuery UI" add the local $ and jQuery aliases inside the closure.
            js += jsClosureScript(body, library == QLatin1String("jQuery") || library == QLatin1String("jQuery UI"),
                                  innerElementId());
        } else {
            js += body;
        }
    }
    for (const auto &child : NodeList(m_children))
        js += nonNull(child->jsEach());
    return js;
}

QString QJNode::cssPage() const
{
    // Null when the node has no block type.
    return m_slice ? m_slice->cssPage() : QString();
}

QString QJNode::phpPage()
{
    return m_slice ? m_slice->phpPage() : QString();
}

QString QJNode::jsPage()
{
    return m_slice ? m_slice->jsPage() : QString();
}

// Needs and assets --------------------------------------------------------------------------

namespace {

template <class Own>
bool anyInSubtree(const QJNode &node, const Own &own)
{
    // Pre-order: the node is tested before its children and the walk stops at the first match.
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
    // Exact, case-sensitive comparison with each given name; no block type means false.
    const QString library = slice->javascriptLib();
    return std::any_of(names.begin(), names.end(), [&](const char *name) { return library == QLatin1String(name); });
}

template <class Own>
void collect(const QJNode &node, QStringList &list, const Own &own)
{
    // Children's entries come before the node's own, depth-first; duplicates are kept and a
    // missing list adds nothing.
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
            // A second object carrying uid "u" is skipped once one with "u" is listed; two
            // distinct objects with empty uids both enter.
            return other == slice || (!uid.isEmpty() && other->uid() == uid);
        });
        if (!present)
            list.append(slice);
    };
    // The node's own type is listed before any child's.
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

bool QJNode::needsJQuery() const
{
    // A jQuery UI block counts as needing jQuery as well.
    return anyInSubtree(*this, [](const QJNode &node) { return usesLibrary(node, {"jQuery", "jQuery UI"}); });
}

bool QJNode::needsJQueryUI() const
{
    return anyInSubtree(*this, [](const QJNode &node) { return usesLibrary(node, {"jQuery UI"}); });
}

bool QJNode::needsMooTools() const
{
    return anyInSubtree(*this, [](const QJNode &node) { return usesLibrary(node, {"MooTools"}); });
}

bool QJNode::needsJavascript()
{
    const QString page = jsPage();
    // False only when the page script is empty yet non-null and jsEach yields nothing; jsEach is
    // built only in that case.
    return !(page.isEmpty() && !page.isNull() && jsEach().isEmpty());
}

QStringList QJNode::assets() const
{
    QStringList list;
    collect(*this, list, [](const QJSlice &slice) { return slice.assets(); });
    return list;
}

QStringList QJNode::siteAssets() const
{
    QStringList list;
    collect(*this, list, [](const QJSlice &slice) { return slice.siteAssets(); });
    return list;
}

std::optional<QJNode::SliceList> QJNode::slices()
{
    // A cached list answers without any walk; an empty result is not cached, so a subtree without
    // block types is walked on every call.
    if (m_cachedSlices)
        return m_cachedSlices;
    SliceList list;
    gatherSlices(*this, list);
    if (list.isEmpty())
        return std::nullopt;
    m_cachedSlices = list;
    return list;
}

void QJNode::makeChildrenPerformSelector(const std::function<void(QJNode &)> &operation)
{
    // The operation runs on the node before its descendants, walking a copy of the child list.
    operation(*this);
    for (const auto &child : NodeList(m_children))
        child->makeChildrenPerformSelector(operation);
}
