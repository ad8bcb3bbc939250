#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <plist/plist.h>

#include <cstdlib>
#include <utility>
#include <vector>

// The entries of a libplist dictionary, in stored order; values belong to the
// dictionary. None for a node that is no dictionary.
inline std::vector<std::pair<QString, plist_t>> plistDictEntries(plist_t dict)
{
    std::vector<std::pair<QString, plist_t>> entries;
    if (plist_get_node_type(dict) != PLIST_DICT)
        return entries;
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(dict, &it);
    for (;;) {
        char *key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(dict, it, &key, &value);
        if (!key)
            break;
        entries.emplace_back(QString::fromUtf8(key), value);
        free(key);
    }
    free(it);
    return entries;
}

inline QStringList plistDictKeys(plist_t dict)
{
    QStringList keys;
    for (const auto &entry : plistDictEntries(dict))
        keys.append(entry.first);
    return keys;
}

// The <key> names of an XML property list, in the order written.
inline QStringList xmlPlistKeys(const QString &xml)
{
    QStringList keys;
    static const QRegularExpression key(QStringLiteral("<key>([^<]*)</key>"));
    for (const auto &match : key.globalMatch(xml))
        keys << match.captured(1);
    return keys;
}
