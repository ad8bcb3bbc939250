#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <cstddef>
#include <memory>
#include <vector>

// One document container as it crosses the boundary between the loader and
// the framework. The filling ("filling.plist": the binary property list
// {"dictionary", "files": [names], "subsandwiches": {name: type}}) travels as
// its bytes, a pointer and a length: a page's filling runs to megabytes, and a
// text form of it would be written, copied and decoded again on every open and
// save. Texts are UTF-8.
//
// What the loader hands in stays the loader's and is read during the call
// only; what the framework answers is the framework's, freed with
// QJCairnsKitContainerDataFree.
extern "C" {
struct QJContainerData
{
    // A sub-container's name; null for a page's container.
    const char *name;
    const char *type;
    const char *filling;
    size_t fillingSize;
    // fileCount names, each with the absolute path of its file.
    const char *const *fileNames;
    const char *const *filePaths;
    size_t fileCount;
    const QJContainerData *const *subsandwiches;
    size_t subsandwichCount;
};
}

// A QJContainerData with the storage its pointers lead into, made from Qt
// values; both sides make theirs with it. The filling's bytes are shared with
// the array given, not copied. Not copyable: the pointers lead into the object.
class QJOwnedContainerData : public QJContainerData
{
public:
    QJOwnedContainerData(const QString &subName, const QString &containerType, const QByteArray &fillingBytes,
                         const QMap<QString, QString> &files)
        : QJContainerData(), m_name(subName.toUtf8()), m_type(containerType.toUtf8()), m_filling(fillingBytes)
    {
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            m_texts.push_back(it.key().toUtf8());
            m_texts.push_back(it.value().toUtf8());
        }
        for (size_t i = 0; i < m_texts.size(); i += 2) {
            m_fileNames.push_back(m_texts[i].constData());
            m_filePaths.push_back(m_texts[i + 1].constData());
        }
        name = subName.isEmpty() ? nullptr : m_name.constData();
        type = m_type.constData();
        filling = m_filling.constData();
        fillingSize = size_t(m_filling.size());
        fileNames = m_fileNames.data();
        filePaths = m_filePaths.data();
        fileCount = m_fileNames.size();
    }
    QJOwnedContainerData(const QJOwnedContainerData &) = delete;
    QJOwnedContainerData &operator=(const QJOwnedContainerData &) = delete;

    void addSubsandwich(std::unique_ptr<QJOwnedContainerData> sub)
    {
        m_subs.push_back(std::move(sub));
        m_subPointers.push_back(m_subs.back().get());
        subsandwiches = m_subPointers.data();
        subsandwichCount = m_subPointers.size();
    }

private:
    QByteArray m_name;
    QByteArray m_type;
    QByteArray m_filling;
    // Each file's name, then its path.
    std::vector<QByteArray> m_texts;
    std::vector<const char *> m_fileNames;
    std::vector<const char *> m_filePaths;
    std::vector<std::unique_ptr<QJOwnedContainerData>> m_subs;
    std::vector<const QJContainerData *> m_subPointers;
};
