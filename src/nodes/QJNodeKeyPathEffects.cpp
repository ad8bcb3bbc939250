/*
 * Decides what a node does after a key-path value is stored or cleared. groupOf sorts each key
 * path into a group, using fixed name lists plus every box's part names and colour field; unknown
 * paths are General. General paths flush the inner cache, request a webview redraw, refresh and
 * broadcast. Style groups instead patch the element's inline style in place and then either
 * refresh or mark the node for refresh. Width changes take the patch path only for width modes 0
 * to 3.
 */
#include "nodes/QJNodeKeyPathEffects.h"

#include "nodes/QJNode.h"
#include "nodes/QJNodeFieldTable.h"

#include <QHash>
#include <QStringList>

namespace {

enum class Group { General, GlobalLinks, Background, Border, CornerRadius, Padding, Margin, Width, Position, RenderFlag };

Group groupOf(const QString &keyPath)
{
    // Built once. Later inserts win, so a name in both a fixed list and a box's spelling ends up
    // in the box group.
    static const QHash<QString, Group> groups = [] {
        const std::pair<Group, QStringList> table[] = {
            {Group::GlobalLinks,
             {"globalContentId", "globalContent", "globalProperties", "globalPropertiesId", "globalValue",
              "globalKeyPath"}},
            {Group::Background, {"backgroundMode", "backgroundColor", "backgroundImage"}},
            {Group::Width, {"widthMode", "width", "fixedWidth"}},
            {Group::Position, {"position"}},
            {Group::RenderFlag, {"renderEnable"}},
        };
        QHash<QString, Group> byName;
        for (const auto &[group, names] : table) {
            for (const QString &name : names)
                byName.insert(name, group);
        }
        // Each box is a group of its own, with its colour field; in the boxes'
        // written order.
        const Group boxGroups[] = {Group::Border, Group::CornerRadius, Group::Margin, Group::Padding};
        // Box groups are matched by position, so boxes() must list four boxes, in border, corner
        // radius, margin, padding order.
        Q_ASSERT(size_t(QJNode::boxes().size()) == std::size(boxGroups));
        for (qsizetype index = 0; index < QJNode::boxes().size(); ++index) {
            const QJNode::Box &box = QJNode::boxes().at(index);
            for (const QString &name : box.spelling.names())
                byName.insert(name, boxGroups[index]);
            if (box.colourField)
                byName.insert(box.colourField->name, boxGroups[index]);
        }
        return byName;
    }();
    return groups.value(keyPath, Group::General);
}

void generalPath(QJNode &node, const QVariant &value, const QString &keyPath, bool broadcast = true)
{
    node.flushInnerCache();
    node.setNeedsDisplayOnWebview();
    node.refresh();
    // Only afterClear passes false, and only for global link fields.
    if (broadcast)
        node.broadcastGlobalPropertyForKeyPath(value, keyPath);
}

bool isPatchedWidthMode(int mode)
{
    // Modes 0 to 3 are the ones patchWidth handles; afterStore sends other modes down the general
    // path.
    return mode >= 0 && mode <= 3;
}

// The outer element's width and float for the patched width modes.
void patchWidth(QJNode &node)
{
    QString width;
    QString floating = QStringLiteral("none");
    // widthMode 1 with width 50 gives "50%"; mode 3 with fixedWidth 200 gives "200px" floated
    // left; modes 0 to 2 set float to none.
    switch (node.widthMode()) {
    case 0:
        width = QStringLiteral("100%");
        break;
    case 1:
        width = QStringLiteral("%1%").arg(node.width());
        break;
    case 2:
        width = QStringLiteral("%1px").arg(node.fixedWidth());
        break;
    case 3:
        width = QStringLiteral("%1px").arg(node.fixedWidth());
        floating = QStringLiteral("left");
        break;
    default:
        return;
    }
    node.setOuterDisplayStyle(QStringLiteral("width"), width);
    node.setOuterDisplayStyle(QStringLiteral("float"), floating);
}

void patchPosition(QJNode &node)
{
    const auto margins = [&node](const char *left, const char *right) {
        node.setOuterDisplayStyle(QStringLiteral("margin-left"), QLatin1String(left));
        node.setOuterDisplayStyle(QStringLiteral("margin-right"), QLatin1String(right));
    };
    // 0 pins the element left, 1 centres it and 2 pins it right; other values leave the margins as
    // they were.
    switch (node.position()) {
    case 0:
        margins("0", "auto");
        break;
    case 1:
        margins("auto", "auto");
        break;
    case 2:
        margins("auto", "0");
        break;
    default:
        break;
    }
}

// The shown element's style, made only when an editor shows the node: building
// and publishing a page set every block's boxes, and none of them is shown.
void patchInnerStyle(QJNode &node, const QString &property, QString (QJNode::*style)() const)
{
    if (node.plugin() && node.nodeController())
        node.setInnerDisplayStyle(property, (node.*style)());
}

} // namespace

void QJNodeKeyPathEffects::afterStore(QJNode &node, const QVariant &value, const QString &keyPath)
{
    const Group group = groupOf(keyPath);
    // This switch returns for General, GlobalLinks, RenderFlag and unpatched widths. Only box,
    // background, patched width and position changes go on to the patch step.
    switch (group) {
    case Group::General:
        generalPath(node, value, keyPath);
        return;
    case Group::GlobalLinks:
        // Linking changes no markup, and the store never holds the links themselves.
        return;
    case Group::RenderFlag:
        // Every child's caches are dropped before the node's own general path runs.
        for (const auto &child : node._children())
            child->flushCaches();
        generalPath(node, value, keyPath);
        return;
    case Group::Width:
        if (!isPatchedWidthMode(node.widthMode())) {
            generalPath(node, value, keyPath);
            return;
        }
        break;
    default:
        break;
    }

    // The box styles are also part of every ancestor's cached markup, which the
    // patches below do not reach: drop it so that an ancestor's next render is current.
    node.flushInnerCache();
    switch (group) {
    // Border and padding call refresh() at once; the other groups here only call
    // setNeedsRefresh().
    case Group::Background:
        node.setNeedsDisplayOnWebview();
        node.setNeedsRefresh();
        node.broadcastGlobalPropertyForKeyPath(value, keyPath);
        break;
    case Group::Border:
        patchInnerStyle(node, QStringLiteral("border"), &QJNode::borderStyle);
        patchInnerStyle(node, QStringLiteral("border-width"), &QJNode::borderWidthStyle);
        node.refresh();
        node.broadcastGlobalPropertyForKeyPath(value, keyPath);
        break;
    case Group::CornerRadius:
        patchInnerStyle(node, QStringLiteral("border-radius"), &QJNode::borderRadiusStyle);
        node.setNeedsRefresh();
        node.broadcastGlobalPropertyForKeyPath(value, keyPath);
        node.setNeedsDisplayOnWebview();
        break;
    case Group::Padding:
        patchInnerStyle(node, QStringLiteral("padding"), &QJNode::paddingStyle);
        node.refresh();
        node.broadcastGlobalPropertyForKeyPath(value, keyPath);
        node.setNeedsDisplayOnWebview();
        break;
    case Group::Margin:
        patchInnerStyle(node, QStringLiteral("margin"), &QJNode::marginStyle);
        node.setNeedsRefresh();
        node.broadcastGlobalPropertyForKeyPath(value, keyPath);
        node.setNeedsDisplayOnWebview();
        break;
    case Group::Width:
        patchWidth(node);
        node.setNeedsDisplayOnWebview();
        node.setNeedsRefresh();
        node.broadcastGlobalPropertyForKeyPath(value, keyPath);
        break;
    case Group::Position:
        patchPosition(node);
        node.setNeedsDisplayOnWebview();
        node.setNeedsRefresh();
        node.broadcastGlobalPropertyForKeyPath(value, keyPath);
        break;
    default:
        break;
    }
}

void QJNodeKeyPathEffects::afterClear(QJNode &node, const QVariant &value, const QString &keyPath)
{
    // The store never holds the link fields, so clearing one is not passed on.
    generalPath(node, value, keyPath, groupOf(keyPath) != Group::GlobalLinks);
}
