#include "framework/QJEntryPointSupport.h"

#include "foundation/QJArchiveClassRegistry.h"
#include "kit/QJSlice.h"
#include "nodes/QJNode.h"
#include "nodes/image/QJImageDecoder.h"

#include <QJsonDocument>
#include <QStringEncoder>

#include <cstdlib>
#include <cstring>

// Every class joins the archive's allow-list while the framework loads (static
// registration in each layer). The loader's first call comes after all of that,
// so it completes the list and seals it: from then on it is read-only, and no
// archive can make a class appear that the framework did not register itself.
// The picture readers' allocation limit is set here too, for every reader in
// the process.
void QJEntryPointSupport::finishLoading()
{
    static const bool sealed = [] {
        QJArchiveClassRegistry &registry = QJArchiveClassRegistry::shared();
        QJNode::registerArchiveClasses(registry);
        if (!registry.isRegistered(QStringLiteral("QJSlice")))
            QJSlice::registerArchiveClass(registry);
        registry.seal();
        QJImageDecoder::setUpAllocationLimit();
        return true;
    }();
    Q_UNUSED(sealed);
}

char *QJEntryPointSupport::copyText(const QString &text)
{
    return copyText(QStringList{text});
}

namespace {

// The UTF-8 size of the pieces, counted before they are encoded: a page's
// markup runs to megabytes, and an intermediate byte array would be written and
// copied once more. One to three bytes per UTF-16 unit (a surrogate pair, four
// bytes, is counted six), so the buffer stays near its real size: a worst-case
// reserve of three bytes a unit would take fresh memory from the system for
// every large page.
qsizetype utf8Size(const QStringList &pieces)
{
    qsizetype size = 0;
    // Counted without branches, so that the compiler reads many units at a time.
    for (const QString &piece : pieces) {
        for (const QChar c : piece)
            size += 1 + qsizetype(c.unicode() >= 0x80) + qsizetype(c.unicode() >= 0x800);
    }
    return size;
}

// Encodes the pieces one after another from `to`; answers the end.
char *encodeUtf8(char *to, const QStringList &pieces)
{
    QStringEncoder encoder(QStringEncoder::Utf8);
    for (const QString &piece : pieces)
        to = encoder.appendToBuffer(to, piece);
    return to;
}

} // namespace

char *QJEntryPointSupport::copyText(const QStringList &pieces)
{
    char *copy = static_cast<char *>(std::malloc(size_t(utf8Size(pieces)) + 1));
    if (!copy)
        return nullptr;
    *encodeUtf8(copy, pieces) = '\0';
    return copy;
}

QByteArray QJEntryPointSupport::utf8(const QStringList &pieces)
{
    QByteArray bytes(utf8Size(pieces), Qt::Uninitialized);
    bytes.truncate(encodeUtf8(bytes.data(), pieces) - bytes.constData());
    return bytes;
}

char *QJEntryPointSupport::copyBytes(const QByteArray &bytes)
{
    char *copy = static_cast<char *>(std::malloc(size_t(bytes.size()) + 1));
    if (copy)
        std::memcpy(copy, bytes.constData(), size_t(bytes.size()) + 1);
    return copy;
}

char *QJEntryPointSupport::copyJSON(const QJsonObject &object)
{
    return copyBytes(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::nullptr_t QJEntryPointSupport::fail(char **error, const QString &text)
{
    if (error)
        *error = copyText(text);
    return nullptr;
}
