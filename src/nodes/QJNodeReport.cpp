/*
 * Builds a plain-text dump of a block bundle. reportForPath checks the folder and loads the slice,
 * then registers the bundle and its siblings in the library. reportForSlice builds a node from the
 * slice, populates it and writes its template, child tree, custom values and editable template.
 * The library is emptied afterwards.
 */
#include "nodes/QJNodeReport.h"

#include "foundation/NSString.h"
#include "kit/QJBlockReport.h"
#include "kit/library/LibController.h"
#include "kit/QJSlice.h"
#include "nodes/QJNode.h"
#include "nodes/QJNodeFieldTable.h"
#include "nodes/QJNodePlistForm.h"

#include <QFileInfo>

namespace {

void describeChildren(const QJNode &node, const QString &indent, QString &report)
{
    const QJNode::NodeList children = node._children();
    for (qsizetype i = 0; i < children.size(); ++i) {
        const QJNode &child = *children.at(i);
        const QString kind = QJNode::placeholderKindOf(child);
        // E.g. index 0 with no placeholder kind and slice uid "x", under indent "  ", reads "  %0%
        // block x"; its own children follow four spaces deeper.
        QString line = QStringLiteral("%1%%2%  %3").arg(indent).arg(i).arg(kind.isNull() ? QStringLiteral("block")
                                                                                        : kind);
        if (!child.sliceUid().isEmpty())
            line += QStringLiteral(" ") + child.sliceUid();
        report += line + QLatin1Char('\n');
        describeChildren(child, indent + QStringLiteral("    "), report);
    }
}

} // namespace

QString QJNodeReport::reportForPath(const QString &path, QString *problem)
{
    const QFileInfo bundle(path);
    if (const QString notABundle = QJBlockReport::bundleFolderProblem(path); !notABundle.isNull()) {
        *problem = notABundle;
        return QString();
    }
    const auto slice = QJSlice::sliceWithPath(bundle.absoluteFilePath());
    if (!slice || !slice->info()) {
        *problem = QStringLiteral("%1 is no block bundle (no readable Contents/Info.plist)").arg(path);
        return QString();
    }
    // Sibling bundles go in before the slice itself. Everything is removed after the report,
    // whether it succeeded or not.
    LibController::addItemsInFolder(NSString::stringByDeletingLastPathComponent(bundle.absoluteFilePath()));
    LibController::addItem(slice);
    const QString report = reportForSlice(slice, problem);
    // The lookup holds the bundles for this report only.
    LibController::removeAllItems();
    return report;
}

QString QJNodeReport::reportForSlice(const std::shared_ptr<QJSlice> &slice, QString *problem)
{
    const auto node = QJNode::nodeWithSlice(slice);
    if (!node) {
        *problem = QStringLiteral("the block '%1' (type '%2') gives no node; the log says why")
                       .arg(slice->uid(), slice->type());
        return QString();
    }
    // Populating first fills the template and children that the dump reads.
    node->populateTemplate();

    QString report = QStringLiteral("templateHTML:\n%1\n\nchildren:\n").arg(node->templateHTML());
    describeChildren(*node, QStringLiteral("  "), report);
    report += QStringLiteral("\ncustom:\n");
    const QVariantMap custom = node->custom();
    for (auto it = custom.cbegin(); it != custom.cend(); ++it)
        report += QStringLiteral("  %1 = %2\n").arg(it.key(), QJNodeFieldTable::describe(it.value()));
    report += QStringLiteral("\nplistTemplate:\n") + QJNodePlistForm::editableTemplateOf(*node);
    return report;
}
