#pragma once

#include <QList>
#include <QString>

#include <algorithm>
#include <functional>
#include <map>

// A list controller over a content list: the arranged items are the content
// passing the filter, in the sort order when one is set (else in the order of
// addition), and the selection is a set of arranged items. It is a plain
// controller, not an item model: a list view reads it, and observers hear of
// changes to "arrangedObjects" and "selection" by key path. Added items are
// not selected. Items are compared with ==; Item is a value or a shared
// pointer. Main thread only, like the views it serves.
template <class Item>
class QJArrayController
{
public:
    using Filter = std::function<bool(const Item &)>;
    // True when the first item goes before the second.
    using SortOrder = std::function<bool(const Item &, const Item &)>;
    using Observer = std::function<void(const QString &keyPath)>;
    using ObserverToken = quint64;

    virtual ~QJArrayController() = default;

    const QList<Item> &content() const { return m_content; }
    const QList<Item> &arrangedObjects() const { return m_arranged; }

    void addObject(const Item &item)
    {
        m_content.append(item);
        rearrangeObjects();
    }

    // Removes the items at the given arranged indexes from the content (every
    // occurrence of each); out-of-range indexes are passed over.
    void removeObjectsAtArrangedObjectIndexes(const QList<qsizetype> &indexes)
    {
        QList<Item> doomed;
        for (const qsizetype index : indexes) {
            if (index >= 0 && index < m_arranged.size())
                doomed.append(m_arranged.at(index));
        }
        if (doomed.isEmpty())
            return;
        m_content.removeIf([&](const Item &item) { return doomed.contains(item); });
        rearrangeObjects();
    }

    // Empties the content, whatever the filter shows.
    void removeAllObjects()
    {
        if (m_content.isEmpty())
            return;
        m_content.clear();
        rearrangeObjects();
    }

    const Filter &filterPredicate() const { return m_filter; }
    void setFilterPredicate(Filter filter)
    {
        m_filter = std::move(filter);
        rearrangeObjects();
    }
    void setSortOrder(SortOrder order)
    {
        m_sortOrder = std::move(order);
        rearrangeObjects();
    }

    // The selected items, in arranged order.
    QList<Item> selectedObjects() const
    {
        QList<Item> selected;
        for (const Item &item : m_arranged) {
            if (m_selected.contains(item))
                selected.append(item);
        }
        return selected;
    }
    // Selects the given items that are arranged; false when nothing changed.
    bool setSelectedObjects(const QList<Item> &items)
    {
        QList<Item> selection;
        for (const Item &item : items) {
            if (m_arranged.contains(item) && !selection.contains(item))
                selection.append(item);
        }
        return replaceSelection(selection);
    }
    // Selects the arranged item at the index alone; an index out of range
    // empties the selection.
    bool setSelectionIndex(qsizetype index)
    {
        if (index < 0 || index >= m_arranged.size())
            return replaceSelection({});
        return replaceSelection({m_arranged.at(index)});
    }

    // Observers are called after each change of the key path they name; they
    // live as long as the controller or until removed.
    ObserverToken addObserver(const QString &keyPath, Observer observer)
    {
        const ObserverToken token = m_nextToken++;
        m_observers.emplace(token, std::make_pair(keyPath, std::move(observer)));
        return token;
    }
    void removeObserver(ObserverToken token) { m_observers.erase(token); }

protected:
    // Announces a change of the key path to its observers.
    virtual void didChangeValueForKey(const QString &keyPath)
    {
        // A copy: an observer may add or remove observers.
        const auto observers = m_observers;
        for (const auto &[token, entry] : observers) {
            if (entry.first == keyPath)
                entry.second(keyPath);
        }
    }

    void rearrangeObjects()
    {
        QList<Item> arranged;
        for (const Item &item : m_content) {
            if (!m_filter || m_filter(item))
                arranged.append(item);
        }
        if (m_sortOrder)
            std::stable_sort(arranged.begin(), arranged.end(), m_sortOrder);
        m_arranged = std::move(arranged);
        didChangeValueForKey(QStringLiteral("arrangedObjects"));
        // Items no longer arranged leave the selection.
        QList<Item> kept;
        for (const Item &item : m_selected) {
            if (m_arranged.contains(item))
                kept.append(item);
        }
        replaceSelection(kept);
    }

private:
    bool replaceSelection(const QList<Item> &selection)
    {
        if (selection == m_selected)
            return false;
        m_selected = selection;
        didChangeValueForKey(QStringLiteral("selection"));
        return true;
    }

    QList<Item> m_content;
    QList<Item> m_arranged;
    QList<Item> m_selected;
    Filter m_filter;
    SortOrder m_sortOrder;
    std::map<ObserverToken, std::pair<QString, Observer>> m_observers;
    ObserverToken m_nextToken = 1;
};
