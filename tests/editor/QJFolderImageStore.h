#pragma once

#include "nodes/QJCairnsImageSaving.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A document store over a folder: a name's file is the folder's file of that
// name, whether or not it exists.
class FolderImageStore : public QJCairnsImageSaving
{
public:
    QString addImage(const QUrl &) override { return QString(); }
    void addImage(const QUrl &, const QString &) override {}
    QUrl addCustomImage(const QUrl &) override { return QUrl(); }
    QUrl urlForUrl(const QUrl &url) override { return url; }
    QUrl urlForFilename(const QString &name) override { return QUrl::fromLocalFile(folder.filePath(name)); }
    std::shared_ptr<QJSandwich> qjSandwich() override { return nullptr; }

    void write(const QString &name, const QByteArray &bytes)
    {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir folder;
};
