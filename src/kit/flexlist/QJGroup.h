#pragma once

#include <QList>
#include <QString>

// One titled group of a grouped list, with its items in the order they were
// added. isDefault marks a title taken from the part behind "###" of an item's
// group; nothing in the system reads it, but it is kept for the views.
template <class Item>
class QJGroup
{
public:
    QString title = QStringLiteral("Untitled");
    QList<Item> items;
    bool isDefault = false;

    QString description() const { return QStringLiteral("group: %1").arg(title); }
};
