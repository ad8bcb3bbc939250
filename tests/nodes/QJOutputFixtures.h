#pragma once

#include "foundation/QJPropertyList.h"
#include "foundation/QJUserDefaults.h"
#include "kit/library/LibController.h"
#include "kit/QJSlice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// Texts compared as UTF-8 so that a failure prints them readably.
inline std::string u8(const QString &text)
{
    return text.toStdString();
}

// Writes small block bundles for output tests: templates given by "type" or
// "type/page" (page scope), written as files and listed in Info.plist.
class BlockWriter
{
public:
    ~BlockWriter() { LibController::removeAllItems(); }

    // The block goes into the library too: rendering looks its type up by uid.
    // Each listed asset is written as an empty file; an entry is the file's name
    // or, as in a definition, a dictionary naming it under "fileName".
    std::shared_ptr<QJSlice> write(const QString &uid, const QString &title, const QVariantMap &templates,
                                   const QVariantMap &extraInfo = {})
    {
        const QString bundle = m_folder.filePath(uid + QStringLiteral(".cairn"));
        const QString resources = bundle + QStringLiteral("/Contents/Resources");
        QDir().mkpath(resources);
        QVariantList entries;
        int n = 0;
        for (auto it = templates.begin(); it != templates.end(); ++it) {
            const QStringList parts = it.key().split(QLatin1Char('/'));
            const QString file = QStringLiteral("t%1.txt").arg(n++);
            QFile out(resources + QLatin1Char('/') + file);
            EXPECT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(it.value().toString().toUtf8());
            QVariantMap entry{{QStringLiteral("type"), parts.at(0)}, {QStringLiteral("fileName"), file}};
            if (parts.size() > 1)
                entry.insert(QStringLiteral("scope"), parts.at(1));
            entries << entry;
        }
        QVariantMap info{{QStringLiteral("CFBundleIdentifier"), uid},
                         {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0")},
                         {QStringLiteral("title"), title},
                         {QStringLiteral("templates"), entries}};
        info.insert(extraInfo);
        for (const QVariant &asset : extraInfo.value(QStringLiteral("assets")).toList()) {
            const QString name = asset.typeId() == QMetaType::QVariantMap
                                     ? asset.toMap().value(QStringLiteral("fileName")).toString()
                                     : asset.toString();
            QFile file(resources + QLatin1Char('/') + name);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        }
        EXPECT_TRUE(QJPropertyList::writeFile(info, bundle + QStringLiteral("/Contents/Info.plist"),
                                              QJPropertyList::Format::Xml));
        auto slice = QJSlice::sliceWithPath(bundle);
        LibController::addItem(slice);
        return slice;
    }

    QString resourcesOf(const QString &uid) const
    {
        return m_folder.filePath(uid + QStringLiteral(".cairn/Contents/Resources"));
    }

private:
    QTemporaryDir m_folder;
};

// The three markup settings for one test, in an in-memory defaults store.
class MarkupSettings
{
public:
    MarkupSettings(bool comments, bool indents, bool linebreaks)
    {
        auto defaults = QJUserDefaults::makeInMemory();
        defaults->setObject(QStringLiteral("cairnsAddHTMLComments"), comments);
        defaults->setObject(QStringLiteral("cairnsAddHTMLIndents"), indents);
        defaults->setObject(QStringLiteral("cairnsAddHTMLLinebreaks"), linebreaks);
        QJUserDefaults::setStandard(defaults);
    }
    ~MarkupSettings() { QJUserDefaults::setStandard(nullptr); }
};
