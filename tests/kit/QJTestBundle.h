#pragma once

#include "foundation/QJPropertyList.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>

// Writes block bundles into a temporary folder, so that each test states the
// bundle it reads: the definition dictionary (XML or binary) and the resource
// files by name (sub-folders made as needed).
class QJTestBundle
{
public:
    using Files = QMap<QString, QByteArray>;

    QString folder() const { return m_folder.path(); }

    // "<folder>/<name>.cairn" with Contents/Info.plist and Contents/Resources/<file>.
    QString write(const QString &name, const QVariantMap &info, const Files &resources = {},
                  QJPropertyList::Format format = QJPropertyList::Format::Xml) const;
    // The same with the Info.plist bytes as given (none written for null bytes).
    QString writeRaw(const QString &name, const QByteArray &infoBytes, const Files &resources = {}) const;

    // Writes a file at a path below the folder, making its folders.
    static void writeFile(const QString &path, const QByteArray &bytes);

private:
    QTemporaryDir m_folder;
};
