#include "framework/QJEntryPoints.h"

#include "QJBundleInfo.h"
#include "foundation/QJArchiveClassRegistry.h"
#include "kit/QJBlockReport.h"
#include "kit/QJSlice.h"
#include "nodes/QJNode.h"
#include "nodes/QJNodeReport.h"

#include <QFile>

#include <cstdlib>
#include <cstring>

namespace {

// Every class joins the archive's allow-list while the framework loads (static
// registration in each layer). The loader's first call comes after all of that,
// so it completes the list and seals it: from then on it is read-only, and no
// archive can make a class appear that the framework did not register itself.
void finishLoading()
{
    static const bool sealed = [] {
        QJArchiveClassRegistry &registry = QJArchiveClassRegistry::shared();
        QJNode::registerArchiveClasses(registry);
        if (!registry.isRegistered(QStringLiteral("QJSlice")))
            QJSlice::registerArchiveClass(registry);
        registry.seal();
        return true;
    }();
    Q_UNUSED(sealed);
}

// A copy the loader owns until it hands it back to QJCairnsKitFreeText.
char *copyText(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    char *copy = static_cast<char *>(std::malloc(size_t(bytes.size()) + 1));
    if (copy)
        std::memcpy(copy, bytes.constData(), size_t(bytes.size()) + 1);
    return copy;
}

} // namespace

QJ_EXPORT const char *QJCairnsKitBundleIdentifier()
{
    finishLoading();
    return QJBundleInfo::identifier;
}

QJ_EXPORT const char *QJCairnsKitVersion()
{
    finishLoading();
    return QJBundleInfo::version;
}

QJ_EXPORT const char *QJCairnsKitBuild()
{
    finishLoading();
    return QJBundleInfo::build;
}

QJ_EXPORT char *QJCairnsKitDescribeBlock(const char *path, int withTemplates, char **error)
{
    finishLoading();
    if (error)
        *error = nullptr;
    if (!path) {
        if (error)
            *error = copyText(QStringLiteral("no block bundle path given"));
        return nullptr;
    }
    QString problem;
    const QString report = QJBlockReport::reportForPath(QFile::decodeName(path), withTemplates != 0, &problem);
    if (report.isNull()) {
        if (error)
            *error = copyText(problem);
        return nullptr;
    }
    return copyText(report);
}

QJ_EXPORT char *QJCairnsKitDescribeBlockNode(const char *path, char **error)
{
    finishLoading();
    if (error)
        *error = nullptr;
    QString problem = QStringLiteral("no block bundle path given");
    const QString report = path ? QJNodeReport::reportForPath(QFile::decodeName(path), &problem) : QString();
    if (report.isNull()) {
        if (error)
            *error = copyText(problem);
        return nullptr;
    }
    return copyText(report);
}

QJ_EXPORT void QJCairnsKitFreeText(char *text)
{
    finishLoading();
    std::free(text);
}
