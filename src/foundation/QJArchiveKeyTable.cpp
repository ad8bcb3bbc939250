/*
 * Records an object's keys in arrival order with their value numbers. Below 96 entries, lookups
 * probe a 128-slot byte table by fingerprint; from the 96th entry on, a hash map of every key
 * serves them. Entries hold only views, of borrowed bytes or of copies kept in a list whose nodes
 * never move.
 */
#include "QJArchiveKeyTable.h"

#include <QString>

std::string QJArchiveKeyTable::keyBytes(QAnyStringView key)
{
    return key.visit([](auto view) -> std::string {
        using View = decltype(view);
        if constexpr (std::is_same_v<View, QUtf8StringView>)
            return std::string(view.data(), size_t(view.size()));
        else
            return view.toString().toStdString();
    });
}

quint64 QJArchiveKeyTable::fingerprintOf(std::string_view key)
{
    if (key.empty())
        return 0;
    const auto byte = [&](size_t at) { return quint64(quint8(key[at])); };
    // For "name": length 4 in the low bits, 'n' at bit 32, 'm' (the middle byte, at 4/2) at bit
    // 40, 'e' at bit 48; an empty key gives 0.
    return quint64(key.size()) | byte(0) << 32 | byte(key.size() / 2) << 40 | byte(key.size() - 1) << 48;
}

bool QJArchiveKeyTable::insert(std::string key, quint32 value)
{
    // A key already present only has its value replaced, so no copy is kept for it.
    if (find(key))
        return insertView(key, value);
    m_copies.push_front(std::move(key));
    return insertView(m_copies.front(), value);
}

void QJArchiveKeyTable::clear()
{
    m_entries.clear();
    m_copies.clear();
    m_index.clear();
    m_slots = {};
}

size_t QJArchiveKeyTable::slotOf(quint64 fingerprint)
{
    // The multiply moves all fingerprint bits into the high ones; the top 7 bits give a slot from
    // 0 to 127.
    return size_t((fingerprint * 0x9E3779B97F4A7C15ULL) >> 57);
}

const QJArchiveKeyTable::Entry *QJArchiveKeyTable::probe(std::string_view key, quint64 fingerprint) const
{
    // Fewer entries than slots: a run of taken slots always ends.
    for (size_t slot = slotOf(fingerprint);; slot = (slot + 1) % slotCount) {
        const quint8 at = m_slots[slot];
        if (at == 0)
            return nullptr;
        const Entry &entry = m_entries[at - 1];
        if (entry.fingerprint == fingerprint && entry.key == key)
            return &entry;
    }
}

bool QJArchiveKeyTable::insertView(std::string_view key, quint32 value)
{
    const quint64 fingerprint = fingerprintOf(key);
    // From 96 entries on, the slots are no longer filled, so the key must be sought in the index.
    const Entry *existing = m_entries.size() >= indexThreshold ? find(key) : probe(key, fingerprint);
    if (existing) {
        const_cast<Entry *>(existing)->value = value;
        return false;
    }
    m_entries.push_back({key, value, false, fingerprint});
    if (m_entries.size() < indexThreshold) {
        size_t slot = slotOf(fingerprint);
        while (m_slots[slot] != 0)
            slot = (slot + 1) % slotCount;
        // Slots hold the entry's place plus one, so 0 stays free to mean empty; at most 95 fits a
        // byte.
        m_slots[slot] = quint8(m_entries.size());
    } else if (m_entries.size() == indexThreshold) {
        // The 96th entry moves every key, itself included, into the index; positions, not
        // pointers, survive the vector growing.
        for (size_t i = 0; i < m_entries.size(); ++i)
            m_index.emplace(m_entries[i].key, i);
    } else {
        m_index.emplace(m_entries.back().key, m_entries.size() - 1);
    }
    return true;
}

QJArchiveKeyTable::Entry *QJArchiveKeyTable::findKey(QAnyStringView key)
{
    return const_cast<Entry *>(std::as_const(*this).findKey(key));
}

const QJArchiveKeyTable::Entry *QJArchiveKeyTable::findKey(QAnyStringView key) const
{
    return key.visit([this](auto view) -> const Entry * {
        if constexpr (std::is_same_v<decltype(view), QUtf8StringView>)
            return find(std::string_view(view.data(), size_t(view.size())));
        else
            return find(keyBytes(view));
    });
}

QJArchiveKeyTable::Entry *QJArchiveKeyTable::find(std::string_view key)
{
    return const_cast<Entry *>(std::as_const(*this).find(key));
}

const QJArchiveKeyTable::Entry *QJArchiveKeyTable::find(std::string_view key) const
{
    if (m_entries.size() >= indexThreshold) {
        const auto found = m_index.find(key);
        return found == m_index.end() ? nullptr : &m_entries[found->second];
    }
    return probe(key, fingerprintOf(key));
}
