#include "nodes/QJNodeHTML.h"

#include "foundation/QJArchiveClassRegistry.h"

namespace {

QStringList htmlChain()
{
    return {QStringLiteral("QJNodeHTML"), QStringLiteral("QJNodeText"), QStringLiteral("QJNode"),
            QStringLiteral("NSObject")};
}

// Joins the shared registry while the framework loads, before anything reads
// an archive or seals the registry.
const bool htmlClassRegistered = [] {
    auto &registry = QJArchiveClassRegistry::shared();
    if (!registry.isRegistered(QStringLiteral("QJNodeHTML")))
        registry.registerClass(htmlChain(), [] {
            return std::static_pointer_cast<QJArchivedObject>(QJNode::make<QJNodeHTML>());
        });
    return true;
}();

} // namespace

QStringList QJNodeHTML::classChain() const
{
    return htmlChain();
}

QString QJNodeHTML::description() const
{
    return descriptionWithPrefix(QString());
}

QString QJNodeHTML::descriptionWithPrefix(const QString &prefix) const
{
    return QStringLiteral("%1HTML(%2)\n").arg(prefix, nid());
}
