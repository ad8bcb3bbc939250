#pragma once

#include "page/QJSandwich.h"
#include "nodes/QJTopNode.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

// A page root whose image listing and broken-image count the test sets.
class QJFakeTopNode : public QJTopNode
{
public:
    explicit QJFakeTopNode(Key key) : QJTopNode(key) {}

    std::optional<QStringList> images() const override { return imageNames; }
    // Answers the set count once, as a tree whose references are then cleared.
    int clearBrokenImages() override { return std::exchange(brokenImages, 0); }

    std::optional<QStringList> imageNames = QStringList();
    int brokenImages = 0;
};

// A folder of source files outside the store.
class QJScratchFolder
{
public:
    QString path() const { return m_dir.path(); }
    QString file(const QString &name, const QByteArray &bytes = QByteArrayLiteral("bytes")) const
    {
        const QString filePath = m_dir.filePath(name);
        QFile out(filePath);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly)) << filePath.toStdString();
        out.write(bytes);
        return filePath;
    }
    QUrl url(const QString &name, const QByteArray &bytes = QByteArrayLiteral("bytes")) const
    {
        return QUrl::fromLocalFile(file(name, bytes));
    }

private:
    QTemporaryDir m_dir;
};

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The private folders in the store cache folder right now.
inline QStringList storeFolders()
{
    return QDir(QJSandwich::cachePath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// The store log's lines that contain `fragment`.
inline QStringList logLinesWith(const QJSandwich &store, const QString &fragment)
{
    return store.log().split(QLatin1Char('\n')).filter(fragment);
}

// True when the fragments occur in the log in this order.
inline bool logHasInOrder(const QJSandwich &store, const QStringList &fragments)
{
    const QString log = store.log();
    qsizetype from = 0;
    for (const QString &fragment : fragments) {
        const qsizetype at = log.indexOf(fragment, from);
        if (at < 0) {
            ADD_FAILURE() << "missing after position " << from << ": " << fragment.toStdString();
            return false;
        }
        // A line break that ends one fragment may begin the next.
        from = at + fragment.size() - (fragment.endsWith(QLatin1Char('\n')) ? 1 : 0);
    }
    return true;
}
