#pragma once

#include "kit/QJPropertyDefinition.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <vector>

// The definitions of one "customItems" list, each read once. Every node of a
// block type holds the type's list (one shared copy), and building a node reads
// each definition's id, kind and default several times over; a page of many
// blocks of one type then reads them once. Only facts about the definitions are
// kept: values made from them (colours, links) are made anew for each node.
class QJPropertyDefinitionTable
{
public:
    struct Row
    {
        QJPropertyDefinition definition;
        QString identifier; // null when absent or not text
        QString type;
        QJPropertyDefinition::Kind kind;
        QVariant defaultValue; // invalid when absent
    };

    explicit QJPropertyDefinitionTable(const QVariantList &items);

    // The table of a list. The last few lists asked for are kept,
    // and a list is the one kept only while it is the very same shared copy: a
    // changed list is a new copy, so it never meets another list's table.
    static std::shared_ptr<const QJPropertyDefinitionTable> of(const QVariantList &items);

    // One row per dictionary entry, in order; other entries are left out.
    const std::vector<Row> &rows() const { return m_rows; }
    // The first row with this id, or none.
    const Row *rowFor(const QString &identifier) const;
    // The ids that are not empty, in order, repeats kept.
    const QStringList &definedIdentifiers() const { return m_defined; }
    // The default of each id that has one (the last row's for a repeated id).
    // Every node of the type starts from this one map, shared until a node
    // changes its own.
    const QVariantMap &defaults() const { return m_defaults; }

private:
    std::vector<Row> m_rows;
    QStringList m_defined;
    QVariantMap m_defaults;
};
