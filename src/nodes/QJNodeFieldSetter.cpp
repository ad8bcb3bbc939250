/*
 * Passes a named value to a node's key-path setter only when the node's field table lists that
 * name as settable. URL values are first checked against a bundle folder; every other name goes to
 * setValueForUndefinedKey.
 */
#include "QJNodeFieldSetter.h"

#include "nodes/QJBundleFileGuard.h"
#include "nodes/QJNode.h"
#include "nodes/QJNodeFieldTable.h"

void QJNodeFieldSetter::setFieldNamed(QJNode &node, const QVariant &value, const QString &name, bool liveEffects,
                                      const std::optional<QString> &bundleFolder)
{
    // A dotted name is never looked up, so key paths always fall through to the undefined-key
    // path.
    const QJNodeField *field = name.contains(QLatin1Char('.')) ? nullptr : node.fieldTable().field(name);
    if (!field || !field->isSettable()) {
        node.setValueForUndefinedKey(value, name);
        return;
    }
    QVariant checked = value;
    if (field->kind == QJNodeFieldKind::URL && bundleFolder) {
        checked = QJBundleFileGuard::valueInside(*bundleFolder, value, "setValueForKey");
        // An invalid result means the value was refused, so nothing is set.
        if (!checked.isValid())
            return;
    }
    if (liveEffects)
        node.setValueForKeyPath(checked, name);
    else
        node.setValueWithoutRefreshForKeyPath(checked, name);
}
