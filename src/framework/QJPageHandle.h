#pragma once

#include "page/QJCairnsKitPlugin.h"

#include <QStringList>

#include <memory>

class QJTopNode;

// What the loader holds for one page object: the loader owns the page through
// this handle (the page registry does not own its pages), and hands the handle
// back to every page entry point. The loader's side sees only the declared name.
struct QJPageHandle
{
    std::shared_ptr<QJCairnsKitPlugin> page;
    // The page's tree: the page object links to it weakly through its nodes, so
    // the handle keeps it alive. Set by the entry point that builds or opens it.
    std::shared_ptr<QJTopNode> root;
    // The library uids the page file named that no library held when the root
    // was built: their items are not in the tree.
    QStringList missingBlockTypes;
};
