#pragma once

#include <QString>

#include <memory>

class QJSlice;

// The developer dump of a block built into a node, as a drop builds it: the
// instantiated template, the children by kind, the property values and the
// saved-template form. The bundle's sibling bundles are loaded into the block
// lookup first, so that a template finds the blocks it names.
class QJNodeReport
{
public:
    // Null, with *problem set, when the path is no block bundle or the block
    // gives no node.
    static QString reportForPath(const QString &path, QString *problem);

private:
    static QString reportForSlice(const std::shared_ptr<QJSlice> &slice, QString *problem);
};
