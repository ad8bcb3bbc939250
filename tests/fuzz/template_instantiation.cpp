// Template instantiation on any text: the repeat and placeholder scanners
// against the plain reading of the stored patterns, then a node's template
// instantiated and instantiated again over its own children.
//
// Input: UTF-8 text (invalid sequences become replacement characters).

#include "../nodes/template/QJInstantiationDifferential.h"

#include "nodes/QJNode.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QJInstantiationComparison comparison = QJInstantiationDifferential::compare(
        text, QJInstantiationDifferential::startingContext(), QJInstantiationDifferential::startingContext());
    if (!comparison.difference.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(comparison.difference));
        std::abort();
    }

    const auto node = QJNode::make();
    node->setCustomItems(QJInstantiationDifferential::startingContext().definitions);
    node->setTemplateHTML(text);
    node->populateTemplate();
    const qsizetype children = node->_children().size();
    node->setTemplateHTML(text);
    node->repopulateTemplate();
    // Instantiation never removes children.
    if (node->_children().size() < children)
        std::abort();
    return 0;
}
