#pragma once

#include "support/QJPlistKeys.h"

#include <QByteArray>
#include <QStringList>

#include <plist/plist.h>

// The keys of the object archived under "node" in a node archive, in stored order.
inline QStringList storedNodeKeys(const QByteArray &archive)
{
    plist_t plist = nullptr;
    plist_from_bin(archive.constData(), uint32_t(archive.size()), &plist);
    QStringList keys;
    if (!plist)
        return keys;
    uint64_t uid = 0;
    plist_get_uid_val(plist_dict_get_item(plist_dict_get_item(plist, "$top"), "node"), &uid);
    plist_t object = plist_array_get_item(plist_dict_get_item(plist, "$objects"), uint32_t(uid));
    keys = plistDictKeys(object);
    keys.removeOne(QStringLiteral("$class"));
    plist_free(plist);
    return keys;
}
