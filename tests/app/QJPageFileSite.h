#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

// A site folder of one page, "Stones" (id home), whose page file the test
// writes again for each case: what `cairns publish` and `cairns site new
// --from` read.
namespace QJPageFileSite {

inline bool writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
}

inline QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A page file whose "cairns" list holds the items, each a dictionary's inner XML.
inline QString pageFile(const QStringList &items)
{
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                  "<key>cairns</key><array>");
    for (const QString &item : items)
        text += QStringLiteral("<dict>%1</dict>").arg(item);
    return text + QStringLiteral("</array></dict></plist>\n");
}

// SITE/site.plist naming the library folder and the page file SITE/stones.plist;
// answers the page file's path, or a null text when the folder cannot be written.
inline QString writeSite(const QString &site, const QString &library)
{
    if (!QDir().mkpath(site))
        return QString();
    const QString plist =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>title</key>"
                       "<string>Stones</string><key>libraries</key><array><string>%1</string></array><key>pages</key>"
                       "<array><dict><key>id</key><string>home</string><key>title</key><string>Stones</string>"
                       "<key>location</key><string></string><key>template</key><string>stones.plist</string></dict>"
                       "</array></dict></plist>\n")
            .arg(library);
    return writeFile(site + QLatin1String("/site.plist"), plist) ? site + QLatin1String("/stones.plist") : QString();
}

} // namespace QJPageFileSite
