#include "kit/QJPropertyDefinitionTable.h"

#include <array>
#include <mutex>

namespace {

// Enough for the block types of one page being built in turn; a type not among
// them is read again, as every node read it before.
constexpr std::size_t kKeptTables = 8;

struct KeptTables
{
    std::array<std::shared_ptr<const QJPropertyDefinitionTable>, kKeptTables> tables;
    std::array<QVariantList, kKeptTables> lists;
    std::size_t next = 0;
};

// Nodes are built on the caller's thread (pages are read in the background):
// the kept tables take their own lock, and no other lock is taken while it is held.
std::mutex &keptLock()
{
    static std::mutex lock;
    return lock;
}

KeptTables &keptTables()
{
    static KeptTables kept;
    return kept;
}

// The same shared copy: the kept list holds a reference to its data, so that
// data cannot be freed and reused while it is kept, and a write to any list
// sharing it makes a copy of its own first.
bool sameCopy(const QVariantList &a, const QVariantList &b)
{
    return a.size() == b.size() && a.constData() == b.constData();
}

} // namespace

QJPropertyDefinitionTable::QJPropertyDefinitionTable(const QVariantList &items)
{
    for (const QVariant &entry : items) {
        const auto definition = QJPropertyDefinition::fromValue(entry);
        if (!definition)
            continue;
        Row row{*definition, definition->identifier(), definition->type(), definition->kind(),
                definition->defaultValue()};
        if (!row.identifier.isEmpty())
            m_defined << row.identifier;
        if (!row.identifier.isNull() && row.defaultValue.isValid())
            m_defaults.insert(row.identifier, row.defaultValue);
        m_rows.push_back(std::move(row));
    }
}

std::shared_ptr<const QJPropertyDefinitionTable> QJPropertyDefinitionTable::of(const QVariantList &items)
{
    std::lock_guard guard(keptLock());
    KeptTables &kept = keptTables();
    for (std::size_t i = 0; i < kKeptTables; ++i) {
        if (kept.tables[i] && sameCopy(kept.lists[i], items))
            return kept.tables[i];
    }
    auto table = std::make_shared<const QJPropertyDefinitionTable>(items);
    kept.tables[kept.next] = table;
    kept.lists[kept.next] = items;
    kept.next = (kept.next + 1) % kKeptTables;
    return table;
}

const QJPropertyDefinitionTable::Row *QJPropertyDefinitionTable::rowFor(const QString &identifier) const
{
    for (const Row &row : m_rows) {
        if (row.identifier == identifier)
            return &row;
    }
    return nullptr;
}
