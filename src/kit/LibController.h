#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QJSlice;

// The block library. Only the user library folder is answered so far, and it
// answers none until the library folders are made.
class LibController
{
public:
    static QString libPath();

    // The shared block list, until the library scan exists: the block types
    // loaded so far, found by uid. The list has its own lock, taken before any
    // definition's lock.
    static std::shared_ptr<QJSlice> itemForUid(const QString &uid);
    // The uids of the block types loaded, sorted.
    static QStringList uids();
    // Adds a block type under its uid (a later one with the same uid replaces
    // it); a type without uid is not added.
    static void addItem(const std::shared_ptr<QJSlice> &slice);
    // Adds every "*.cairn" bundle directly inside the folder; answers the count.
    static int addItemsInFolder(const QString &folder);
    static void removeAllItems();
};
