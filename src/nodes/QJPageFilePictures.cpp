#include "nodes/QJPageFilePictures.h"

#include "kit/QJPropertyDefinition.h"
#include "kit/QJPropertyDefinitionTable.h"
#include "nodes/QJNode.h"
#include "nodes/QJNodeFieldTable.h"
#include "nodes/QJNodeImage.h"
#include "nodes/QJNodeProblems.h"
#include "nodes/QJProperty.h"
#include "nodes/QJSitePictureGuard.h"

#include <QUrl>

#include <algorithm>

namespace {

const QString kImageURLKey = QStringLiteral("default###imageURL");

std::optional<QString> &currentFolder()
{
    thread_local std::optional<QString> folder;
    return folder;
}

// The keys of the item that name pictures: the fields that take a file's
// address, and the block's properties of type "image".
bool namesPicture(const QJNode &node, const QString &key)
{
    if (QJPropertyDefinition::namesField(key)) {
        const QJNodeField *field = node.fieldTable().field(QJProperty::keyPathForString(key));
        return field && field->kind == QJNodeFieldKind::URL && field->isSettable();
    }
    const auto table = QJPropertyDefinitionTable::of(node.customItems());
    const QJPropertyDefinitionTable::Row *row = table->rowFor(key);
    return row && row->type == QLatin1String("image");
}

// The picture's path inside the site folder; null, reported, when refused.
QString pictureInside(const QJNode &node, const QString &key, const QVariant &value, const QString &siteFolder)
{
    if (value.typeId() != QMetaType::QString) {
        QJNodeProblems::reportRefusedPicture(node, key, QString(),
                                             QStringLiteral("give the picture's path relative to the site folder "
                                                            "as text"));
        return QString();
    }
    QString reason;
    const QString path = QJSitePictureGuard::pathInside(siteFolder, value.toString(), &reason);
    if (path.isNull())
        QJNodeProblems::reportRefusedPicture(node, key, value.toString(), reason);
    return path;
}

} // namespace

QJPageFilePictures::Scope::Scope(const QString &siteFolder) : m_outer(currentFolder())
{
    currentFolder() = siteFolder;
}

QJPageFilePictures::Scope::~Scope()
{
    currentFolder() = m_outer;
}

std::optional<QString> QJPageFilePictures::siteFolder()
{
    return currentFolder();
}

void QJPageFilePictures::place(QJNode &node, QVariantMap &dictionary, const QString &siteFolder)
{
    auto *image = dynamic_cast<QJNodeImage *>(&node);
    const auto namesAPicture = [&](const QString &key) {
        return (image && key == kImageURLKey) || namesPicture(node, key);
    };
    // Looked for without writing: a map shared with the page file's item stays
    // shared, not copied, when it names no picture, as most items do.
    const auto first = std::find_if(dictionary.keyBegin(), dictionary.keyEnd(), namesAPicture);
    if (first == dictionary.keyEnd())
        return;
    for (auto it = dictionary.find(*first); it != dictionary.end();) {
        if (!namesAPicture(it.key())) {
            ++it;
            continue;
        }
        const bool isElementPicture = image && it.key() == kImageURLKey;
        const QString path = pictureInside(node, it.key(), it.value(), siteFolder);
        // The element's picture goes to the store, not to a key path.
        if (isElementPicture && !path.isNull())
            image->setImageWithUrl(QUrl::fromLocalFile(path));
        if (isElementPicture || path.isNull()) {
            it = dictionary.erase(it);
            continue;
        }
        it.value() = QUrl::fromLocalFile(path);
        ++it;
    }
}
