#pragma once

#include "QJFrameworkLoader.h"
#include "document/QJSiteDocument.h"

#include <QDir>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// Site documents for the document tests, made through the host's document
// library and the loaded framework, as `cairns site new` makes them.
class QJSiteFixture
{
public:
    // The framework of this build, loaded once for the test program.
    static QJFrameworkLoader &loader()
    {
        static QJFrameworkLoader *loaded = [] {
            static QJFrameworkLoader instance;
            EXPECT_TRUE(instance.load(QStringLiteral(CAIRNS_BINARY_DIR "/bin"))) << instance.errorString().toStdString();
            return &instance;
        }();
        return *loaded;
    }

    static QString examplesFolder()
    {
        return qEnvironmentVariable("CAIRNS_SOURCE_DIR") + QStringLiteral("/examples/blocks");
    }

    // A saved template of headline blocks, one per title.
    static QByteArray headlines(const QStringList &titles)
    {
        QByteArray items;
        for (const QString &title : titles)
            items += "<dict><key>type</key><string>org.example.cairns.headline</string>"
                     "<key>title</key><string>"
                + title.toHtmlEscaped().toUtf8() + "</string></dict>";
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>cairns</key><array>" + items
            + "</array></dict></plist>\n";
    }

    struct Page
    {
        QString id;
        QString title;
        QStringList headlines;
    };

    // A new document at `path` (nothing may be there yet), built but not saved;
    // false with a test failure when the framework refuses.
    static bool build(QJSiteDocument &document, const QString &path, const QList<Page> &pages)
    {
        if (!document.create(path, QStringLiteral("Fixture site"), {examplesFolder()})) {
            ADD_FAILURE() << document.errorString().toStdString();
            return false;
        }
        for (const Page &page : pages) {
            QList<QJPageProblem> problems;
            if (!document.addPage(page.id, page.title, page.id == QLatin1String("1") ? QString() : page.id,
                                  headlines(page.headlines), &problems)) {
                ADD_FAILURE() << document.errorString().toStdString();
                return false;
            }
        }
        return true;
    }

    // A saved two-page document at `path`.
    static bool save(const QString &path, const QList<Page> &pages = twoPages())
    {
        QJSiteDocument document(loader());
        if (!build(document, path, pages))
            return false;
        const bool saved = document.save();
        EXPECT_TRUE(saved) << document.errorString().toStdString();
        return saved;
    }

    static QList<Page> twoPages()
    {
        return {{QStringLiteral("1"), QStringLiteral("Home"), {QStringLiteral("Welcome"), QStringLiteral("Stones")}},
                {QStringLiteral("2"), QStringLiteral("About"), {QStringLiteral("About us")}}};
    }
};
