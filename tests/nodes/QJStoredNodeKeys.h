#pragma once

#include <QByteArray>
#include <QStringList>

#include <plist/plist.h>

#include <cstdlib>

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
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(object, &it);
    for (;;) {
        char *key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(object, it, &key, &value);
        if (!key)
            break;
        if (QLatin1String(key) != QLatin1String("$class"))
            keys.append(QString::fromUtf8(key));
        free(key);
    }
    free(it);
    plist_free(plist);
    return keys;
}
