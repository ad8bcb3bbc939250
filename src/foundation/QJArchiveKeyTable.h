#pragma once

#include <QAnyStringView>

#include <array>
#include <forward_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The keys of one archived object in the order they came, each with the number
// of its value. A key given again replaces the value in its first place (the
// last value wins). Lookups stay fast however many keys an object from outside
// holds, and cost one comparison of the key in nearly every case, whatever
// the order keys are asked for in. A coder keeps one
// table per nesting level and clears it for the next object, so the room for
// the keys is taken once per archive, not once per object.
class QJArchiveKeyTable
{
public:
    struct Entry
    {
        std::string_view key;
        quint32 value;
        bool read = false;
        // Tells most other keys apart without comparing their bytes.
        quint64 fingerprint = 0;
    };

    // The key as UTF-8, without a detour through QString for literal keys.
    static std::string keyBytes(QAnyStringView key);

    // Answers false when the key was there already. The table keeps a copy of the key.
    bool insert(std::string key, quint32 value);
    // The same for a key whose bytes stay put until the table is cleared or
    // destroyed (a key inside the archive's bytes, or one the coder keeps).
    bool insertView(std::string_view key, quint32 value);
    // Empties the table, keeping its room for the next object's keys.
    void clear();
    Entry *find(std::string_view key);
    const Entry *find(std::string_view key) const;
    // The same lookup for a coder's key; a UTF-8 key (every literal) is looked
    // up as it is, without a copy.
    Entry *findKey(QAnyStringView key);
    const Entry *findKey(QAnyStringView key) const;

    // Hashes a key of any string form, for maps looked up by a view of it.
    struct Hash
    {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
    };

    std::vector<Entry> &entries() { return m_entries; }
    const std::vector<Entry> &entries() const { return m_entries; }

private:
    // The length and three of the bytes: keys of one class differ in one of
    // them far more often than not, and it costs nothing to work out.
    static quint64 fingerprintOf(std::string_view key);
    // The slot a key's search starts at; the search goes on to the next slot
    // until it finds the key or an empty slot.
    static size_t slotOf(quint64 fingerprint);
    const Entry *probe(std::string_view key, quint64 fingerprint) const;

    // Objects hold about 55 keys: up to this many are found through a small
    // table of their fingerprints, past it through a hash of the whole key.
    static constexpr size_t indexThreshold = 96;
    static constexpr size_t slotCount = 128;
    static_assert(indexThreshold < slotCount && indexThreshold < 256);

    std::vector<Entry> m_entries;
    // The keys the table copied; a list, so a key never moves once viewed.
    std::forward_list<std::string> m_copies;
    std::unordered_map<std::string_view, size_t, Hash> m_index;
    // One past the place of the entry in each slot; 0: empty.
    std::array<quint8, slotCount> m_slots{};
};
