#include "kit/library/QJUnreadableBundle.h"

#include "foundation/QJPropertyList.h"
#include "kit/QJBundle.h"
#include "kit/QJSlice.h"
#include "kit/library/LibController.h"

#include <QDir>
#include <QXmlStreamReader>

namespace {

const QString infoPlist = QStringLiteral("Contents/Info.plist");

// The CFBundleIdentifier of an XML property list's top dictionary, as far as
// the text reads before it breaks off; null when it does not show it.
QString identifierBeforeDamage(const QByteArray &bytes)
{
    QXmlStreamReader xml(bytes);
    // plist > dict > key, string: the top dictionary's entries are at depth 2.
    int depth = 0;
    QString key;
    while (!xml.atEnd() && !xml.hasError()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (depth == 2 && xml.name() == QLatin1String("key")) {
            key = xml.readElementText();
            continue;
        }
        if (depth == 2 && key == QLatin1String("CFBundleIdentifier")) {
            const QString identifier = xml.name() == QLatin1String("string") ? xml.readElementText() : QString();
            return xml.hasError() ? QString() : identifier;
        }
        ++depth;
    }
    return {};
}

} // namespace

std::optional<QJUnreadableBundle> QJUnreadableBundle::meantFor(const QString &uid)
{
    if (uid.isEmpty())
        return std::nullopt;
    for (const QString &path : LibController::filteredPaths()) {
        // A readable definition is read once and kept by its block type.
        const auto slice = QJSlice::sliceWithPath(path);
        if (!slice || slice->info())
            continue;
        QJBundleFile::Opened file = QJBundle::openInfoPlist(path);
        const QByteArray bytes = file.isOpen() ? file.readAll(QJBundleFile::Use::Definition) : QByteArray();
        QString reason;
        if (bytes.isNull() || QJPropertyList::read(bytes, &reason).isValid())
            continue;
        if (identifierBeforeDamage(bytes) == uid)
            return QJUnreadableBundle{path, QDir(path).filePath(infoPlist), reason};
    }
    return std::nullopt;
}
