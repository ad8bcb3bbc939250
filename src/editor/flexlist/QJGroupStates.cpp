#include "editor/flexlist/QJGroupStates.h"

#include "foundation/QJUserDefaults.h"

#include <QVariantMap>

bool QJGroupStates::isOpen(const QString &title)
{
    // Reads the whole dictionary on each call.
    const QVariantMap states = QJUserDefaults::standard().objectForKey(defaultsKey()).toMap();
    const auto found = states.constFind(title);
    // A stored value reads through toBool; an absent title is open.
    return found == states.cend() || found->toBool();
}

void QJGroupStates::setOpen(const QString &title, bool open)
{
    // Read, change, write back the whole dictionary, so other titles keep their states.
    QVariantMap states = QJUserDefaults::standard().objectForKey(defaultsKey()).toMap();
    states.insert(title, open);
    QJUserDefaults::standard().setObject(defaultsKey(), states);
}
