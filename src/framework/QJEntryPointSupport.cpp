#include "framework/QJEntryPointSupport.h"

#include "foundation/QJArchiveClassRegistry.h"
#include "kit/QJSlice.h"
#include "nodes/QJNode.h"

#include <QStringEncoder>

#include <cstdlib>
#include <cstring>

// Every class joins the archive's allow-list while the framework loads (static
// registration in each layer). The loader's first call comes after all of that,
// so it completes the list and seals it: from then on it is read-only, and no
// archive can make a class appear that the framework did not register itself.
void QJEntryPointSupport::finishLoading()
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

char *QJEntryPointSupport::copyText(const QString &text)
{
    // Encoded straight into the copy: a page's markup runs to megabytes, and an
    // intermediate byte array would be written and copied once more. The
    // worst-case size is reserved; memory pages left unwritten cost nothing.
    QStringEncoder encoder(QStringEncoder::Utf8);
    char *copy = static_cast<char *>(std::malloc(size_t(encoder.requiredSpace(text.size())) + 1));
    if (copy)
        *encoder.appendToBuffer(copy, text) = '\0';
    return copy;
}

char *QJEntryPointSupport::copyBytes(const QByteArray &bytes)
{
    char *copy = static_cast<char *>(std::malloc(size_t(bytes.size()) + 1));
    if (copy)
        std::memcpy(copy, bytes.constData(), size_t(bytes.size()) + 1);
    return copy;
}

std::nullptr_t QJEntryPointSupport::fail(char **error, const QString &text)
{
    if (error)
        *error = copyText(text);
    return nullptr;
}
