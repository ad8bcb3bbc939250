/*
 * Turns a node's template markup into its child elements and initial property values. Both
 * populateTemplate and repopulateTemplate expand repeats first, through a NodeRepeatContext on the
 * node. They then swap each placeholder span for a "%N%" index marker bound to a child, store the
 * rewritten markup as a shared text, and fill `custom` and `defaults` from the property definition
 * table. repopulateTemplate re-binds the existing children in order first, so they keep indices 0
 * to n-1, and any placeholders left over become new children numbered from n. Named placeholder
 * arguments are written onto the bound child as fields, with the slice's path as the bundle.
 */
#include "nodes/QJNodeInstantiator.h"

#include "nodes/QJNode.h"

#include "foundation/QJLog.h"
#include "host/RMColor.h"
#include "host/RWLink.h"
#include "kit/library/QJSlicesController.h"
#include "kit/QJPropertyDefinition.h"
#include "kit/QJPropertyDefinitionTable.h"
#include "kit/QJSlice.h"
#include "nodes/QJNodeCloudImage.h"
#include "nodes/QJNodeContainer.h"
#include "nodes/QJNodeFieldSetter.h"
#include "nodes/QJNodeHTML.h"
#include "nodes/QJNodeImage.h"
#include "nodes/QJNodeProblems.h"
#include "nodes/QJSharedTexts.h"
#include "nodes/template/QJInstantiationPatterns.h"
#include "nodes/template/QJPlaceholderScanner.h"
#include "nodes/template/QJRepeatContext.h"
#include "nodes/template/QJRepeatExpander.h"

namespace {

// The node as repeat expansion sees it. Count writes go straight into `custom`,
// without the key-path setter's preview work: the node is being instantiated.
class NodeRepeatContext : public QJRepeatContext
{
public:
    // Holds a reference, so the context must not outlive the node; replaceRepeats makes one on the
    // stack for a single expansion.
    explicit NodeRepeatContext(QJNode &node) : m_node(node) {}

    QString stringForCustom(const QString &key, const QVariantMap &modifiers, bool forPublish,
                            const QString &path) override
    {
        return m_node.stringForCustom(key, modifiers, forPublish, path);
    }
    bool isPreviewMode() const override { return m_node.isPreviewMode(); }
    QVariant customValue(const QString &identifier) const override { return m_node.custom().value(identifier); }
    QVariantList customItems() const override { return m_node.customItems(); }
    // Copies the whole map, inserts and sets it back, so each write replaces `custom` as one value
    // and no key-path effects run.
    void setCustomValue(const QString &identifier, const QVariant &value) override
    {
        QVariantMap custom = m_node.custom();
        custom.insert(identifier, value);
        m_node.setCustom(custom);
    }

private:
    QJNode &m_node;
};

// Picks the element class by placeholder kind; any kind not named here gets a cloud image element.
std::shared_ptr<QJNode> makeChild(const QString &kind, const QString &defaultText)
{
    std::shared_ptr<QJNode> child;
    if (kind == QLatin1String("html"))
        child = QJNode::make<QJNodeHTML>();
    else if (kind == QLatin1String("text"))
        child = QJNode::make<QJNodeText>();
    else if (kind == QLatin1String("image"))
        return QJNode::make<QJNodeImage>();
    else if (kind == QLatin1String("slice"))
        return QJNode::make<QJNodeContainer>();
    else if (kind == QLatin1String("cloud"))
        return QJNode::make<QJNodeCloud>();
    else
        return QJNode::make<QJNodeCloudImage>();
    // An empty default leaves the element's own default text in place.
    if (!defaultText.isEmpty())
        child->setAttributedText(QVariant(defaultText));
    return child;
}

// The initial value of a definition with "id" and "default", by its type. Made
// for each node: a node's value is its own.
std::optional<QVariant> initialValue(const QJPropertyDefinitionTable::Row &row)
{
    const QVariant &value = row.defaultValue;
    // A colour string is parsed as an HTML colour, and a non-string or unparsable value becomes
    // opaque black (0, 0, 0, 1). A link default must be a string, or the id gets no initial value
    // at all. Every other kind keeps the definition's default as it is.
    switch (row.kind) {
    case QJPropertyDefinition::Kind::Color: {
        const QColor colour = value.metaType() == QMetaType::fromType<QString>()
                                  ? RMColor::colorWithHTMLColorString(value.toString())
                                  : QColor();
        return QVariant(colour.isValid() ? colour : QColor::fromRgbF(0, 0, 0, 1));
    }
    case QJPropertyDefinition::Kind::Link:
        if (value.metaType() != QMetaType::fromType<QString>())
            return std::nullopt;
        return QVariant::fromValue(RWLink::initWithHREF(value.toString(), false));
    default:
        return value;
    }
}

// Whether the text holds "%cairn%" in any case. Only a "%" followed by "c" or
// "C" starts it (no other character folds to "c"), so the case-folding
// comparison runs there alone: a case-insensitive search folds every character
// of the block's markup.
bool placesEveryChild(const QString &text)
{
    static constexpr QStringView token = u"%cairn%";
    // The loop stops once fewer than seven characters remain from a "%", so at + 1 is always in
    // range. For example, in "a%CAIRN%" the "%" at 1 has "C" after it, its seven characters are
    // compared, and they match.
    for (qsizetype at = text.indexOf(QLatin1Char('%')); at >= 0 && at + token.size() <= text.size();
         at = text.indexOf(QLatin1Char('%'), at + 1)) {
        const char16_t next = text.at(at + 1).unicode();
        if ((next == u'c' || next == u'C')
            && QStringView(text).mid(at, token.size()).compare(token, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Fills `custom` from the node's definition table. An id missing from `custom` gets its typed
// initial value and an id already there keeps its value, but Math, Rest and ImageTransform ids are
// overwritten with their definition dictionary every time. Both maps are built on copies and set
// back once at the end.
void applyInitialValues(QJNode &node)
{
    QVariantMap custom = node.custom();
    const auto table = QJPropertyDefinitionTable::of(node.customItems());
    // A node without defaults of its own, or with the type's already, takes the
    // type's shared map; one whose defaults were set otherwise has the type's
    // merged in.
    QVariantMap defaults = node.defaults();
    if (defaults.isEmpty() || defaults.isSharedWith(table->defaults())) {
        defaults = table->defaults();
    } else {
        // On a key both maps hold, the type's default wins, since insert overwrites.
        for (auto it = table->defaults().cbegin(); it != table->defaults().cend(); ++it)
            defaults.insert(it.key(), it.value());
    }
    for (const QJPropertyDefinitionTable::Row &row : table->rows()) {
        const QString &identifier = row.identifier;
        // A row with a null identifier is skipped entirely, the dictionary step included.
        if (identifier.isNull())
            continue;
        if (row.defaultValue.isValid()) {
            if (!custom.contains(identifier)) {
                if (const auto value = initialValue(row))
                    custom.insert(identifier, *value);
            }
        }
        switch (row.kind) {
        case QJPropertyDefinition::Kind::Math:
        case QJPropertyDefinition::Kind::Rest:
        case QJPropertyDefinition::Kind::ImageTransform:
            // Stored as the value so that later renders compute from the current definition.
            custom.insert(identifier, row.definition.dictionary());
            break;
        default:
            break;
        }
    }
    node.setDefaults(defaults);
    node.setCustom(custom);
}

} // namespace

void QJNodeInstantiator::populateTemplate(QJNode &node)
{
    // Only a null template stops here; an empty one still runs, and so does the initial-value
    // step.
    if (node.m_templateHTML.isNull())
        return;
    QString text = node.m_templateHTML;
    // Repeats are expanded before any placeholder is bound, so the placeholders found are those in
    // the expanded text.
    node.replaceRepeats(text);
    // Numbering starts at 0 because this path binds no existing children.
    replaceAllTemplatesFrom(node, text, 0);
    node.m_templateHTML = QJSharedTexts::shared(text);
    applyInitialValues(node);
}

void QJNodeInstantiator::repopulateTemplate(QJNode &node)
{
    if (node.m_templateHTML.isNull())
        return;
    // The slice is looked up again by uid. If none is found, `m_customItems` is kept as it was
    // further down.
    node.m_slice = QJSlicesController::itemForUid(node.m_sliceUid);
    QString text = node.m_templateHTML;
    node.replaceRepeats(text);
    // Iterates over a copy, so the children looked at are exactly those present before any
    // placeholder is bound.
    const QJNode::NodeList children = node.m_children;
    // "%cairn%" places every child; without it, a child without a placeholder
    // of its kind is not rendered.
    const bool placesAll = placesEveryChild(text);
    for (qsizetype position = 0; position < children.size(); ++position) {
        const QString kind = children.at(position)->placeholderKind();
        // A child whose placeholderKind() is null is never placed. Otherwise the first placeholder
        // of that kind becomes "%position%" and is bound to that same child, so the third child
        // takes "%2%".
        const bool placed =
            !kind.isNull()
            && !node.replaceNextTemplateFrom({kind}, text, int(position), nullptr, children.at(position)).isNull();
        if (!placed && !placesAll)
            QJNodeProblems::reportChildWithoutPlace(node, position);
    }
    // Placeholders no existing child took become new children, numbered after the existing ones:
    // with 3 children the first of them becomes "%3%".
    replaceAllTemplatesFrom(node, text, int(children.size()));
    node.m_templateHTML = QJSharedTexts::shared(text);
    if (node.m_slice)
        node.m_customItems = node.m_slice->properties().value_or(QVariantList());
    applyInitialValues(node);
}

void QJNodeInstantiator::replaceRepeats(QJNode &node, QString &text)
{
    NodeRepeatContext context(node);
    QJRepeatExpander::replaceRepeats(text, context);
}

QString QJNodeInstantiator::replaceNextTemplateFrom(QJNode &node, const QStringList &kinds, QString &text,
                                                   int withIndex, QString *defaultText,
                                                   const std::shared_ptr<QJNode> &bound)
{
    // Reset before the search, so the caller reads an empty string when nothing is found or the
    // placeholder has no default.
    if (defaultText)
        *defaultText = QStringLiteral("");
    const std::optional<QJPlaceholder> found = QJPlaceholderScanner::firstOf(kinds, text);
    // A null QString means no placeholder of these kinds; callers test isNull().
    if (!found)
        return QString();
    if (defaultText && !found->defaultText.isEmpty())
        *defaultText = found->defaultText;
    // The whole span from start to end is replaced, so with withIndex 4 the placeholder text
    // becomes "%4%".
    text.replace(found->start, found->end - found->start,
                 QLatin1Char('%') + QString::number(withIndex) + QLatin1Char('%'));
    bindPlaceholder(node, *found, bound);
    return found->kind;
}

void QJNodeInstantiator::replaceAllTemplatesFrom(QJNode &node, QString &text, int firstIndex)
{
    const QList<QJPlaceholder> placeholders =
        QJPlaceholderScanner::replaceAll(QJInstantiationPatterns::placeholderKinds(), text, firstIndex);
    for (const QJPlaceholder &found : placeholders)
        bindPlaceholder(node, found, nullptr);
}

void QJNodeInstantiator::bindPlaceholder(QJNode &node, const QJPlaceholder &found,
                                         const std::shared_ptr<QJNode> &bound)
{
    // Arguments are parsed only when the scanner reports named ones; when the parse yields no map,
    // the child gets no fields.
    const std::optional<QVariantMap> arguments =
        found.hasNamedArguments() ? argArrayForTemplateString(found.text) : std::nullopt;
    std::shared_ptr<QJNode> child = bound;
    // A bound child is reused as it is; otherwise a new one is made from the placeholder and added
    // to the node.
    if (!child) {
        child = makeChild(found.kind, found.defaultText);
        node.addNode(child);
    }
    if (arguments) {
        // Files named by arguments must lie in &node block's own bundle.
        const QString bundle = node.m_slice ? node.m_slice->path() : QString();
        for (auto it = arguments->cbegin(); it != arguments->cend(); ++it)
            QJNodeFieldSetter::setFieldNamed(*child, it.value(), it.key(), false, bundle);
    }
}

std::optional<QVariantMap> QJNodeInstantiator::argArrayForTemplateString(const QString &text)
{
    return QJPlaceholderScanner::namedArguments(text);
}

void QJNodeInstantiator::clearCustom(QJNode &node, const QString &senderTitle)
{
    // Puts custom.<senderTitle> back to the node's default through setValueForKeyPath, so the
    // usual store effects run. An id with no default is left untouched, and so is one whose
    // default is an invalid QVariant.
    const auto found = node.m_defaults.constFind(senderTitle);
    if (found != node.m_defaults.constEnd())
        node.setValueForKeyPath(*found, QStringLiteral("custom.") + senderTitle);
}

int QJNodeInstantiator::occurancesOf(const QString &part, const QString &in)
{
    return QJRepeatExpander::occurancesOf(part, in);
}
