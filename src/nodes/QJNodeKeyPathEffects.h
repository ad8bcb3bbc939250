#pragma once

#include <QString>
#include <QVariant>

class QJNode;

// What a key-path edit does after the value is stored or cleared: the field's
// group decides which inline styles of the node's preview elements are patched
// at once, whether the node is re-rendered now or after the short delay, and
// whether the change goes on to the global store.
class QJNodeKeyPathEffects
{
public:
    // After a new value was stored at the key path. The broadcast passes value
    // as the caller gave it, not its stored form.
    static void afterStore(QJNode &node, const QVariant &value, const QString &keyPath);
    // After the value at the key path was cleared with the empty URL (value).
    static void afterClear(QJNode &node, const QVariant &value, const QString &keyPath);
};
