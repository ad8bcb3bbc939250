#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

// The 1,000-node page of the archive and document benchmarks, in the saved
// template form a site's page starts from: the root, 100 sections, each with
// three columns (containers) holding two card blocks, 1,001 nodes in all; and
// a page of any number of cards side by side (the site document benchmark's).
// The card block type is written to a library folder of the benchmark's own, so
// that nothing outside the benchmark is needed. Qt Core only: the document
// benchmark reaches the framework through its entry points.
namespace QJBenchPage {

constexpr int sections = 100;
constexpr int columnsPerSection = 3;
constexpr int cardsPerColumn = 2;
constexpr int nodeCount = 1 + sections * (1 + columnsPerSection * (1 + cardsPerColumn));

inline const char *cardUid()
{
    return "org.example.bench.card";
}

// The card block bundle in `library`; false when it cannot be written.
inline bool writeLibrary(const QString &library)
{
    const QDir bundle(library + QStringLiteral("/Card.cairn/Contents"));
    if (!bundle.mkpath(QStringLiteral("Resources")))
        return false;
    const QByteArray info = QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>CFBundleIdentifier</key><string>)") + cardUid() + R"(</string>
<key>title</key><string>Card</string>
<key>templates</key><array><dict><key>type</key><string>html</string><key>fileName</key><string>card.html</string></dict></array>
<key>customItems</key><array>
<dict><key>id</key><string>title</string><key>type</key><string>input</string><key>default</key><string>Title</string></dict>
<dict><key>id</key><string>tint</string><key>type</key><string>color</string><key>default</key><string>#336699</string></dict>
</array></dict></plist>
)";
    const QByteArray html = "<div class=\"card\" style=\"color: %tint%\">%title%</div>\n";
    QFile infoFile(bundle.filePath(QStringLiteral("Info.plist")));
    QFile htmlFile(bundle.filePath(QStringLiteral("Resources/card.html")));
    return infoFile.open(QIODevice::WriteOnly) && infoFile.write(info) == info.size()
        && htmlFile.open(QIODevice::WriteOnly) && htmlFile.write(html) == html.size();
}

// The saved-template dictionary of the card numbered `card`.
inline QByteArray cardItem(int card)
{
    return QByteArray("<dict><key>type</key><string>") + cardUid() + "</string><key>title</key><string>Card "
        + QByteArray::number(card) + "</string><key>tint</key><string>#"
        + QByteArray::number(0x100000 + card * 977 % 0xEFFFFF, 16).toUpper()
        + "</string><key>default###marginWidth</key><integer>" + QByteArray::number(card % 30)
        + "</integer><key>default###backgroundMode</key><integer>1</integer>"
          "<key>default###backgroundColor</key><string>#F0F0E8</string></dict>";
}

// A saved template (an XML property list) whose "cairns" list holds the items.
inline QByteArray savedTemplate(const QByteArray &items)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>cairns</key><array>" + items
        + "</array></dict></plist>\n";
}

// A page of `count` cards side by side, as a saved template.
inline QByteArray cardsPlist(int count)
{
    QByteArray items;
    for (int card = 1; card <= count; ++card)
        items += cardItem(card);
    return savedTemplate(items);
}

// The page as a saved template (an XML property list with a "cairns" list).
inline QByteArray templatePlist()
{
    QByteArray items;
    int card = 0;
    for (int s = 0; s < sections; ++s) {
        items += "<dict><key>type</key><string>%cairn%</string><key>default###paddingWidth</key><integer>16</integer>"
                 "<key>cairns</key><array>";
        for (int c = 0; c < columnsPerSection; ++c) {
            items += "<dict><key>type</key><string>%cairn%</string><key>default###widthMode</key><integer>1</integer>"
                     "<key>default###width</key><integer>33</integer><key>cairns</key><array>";
            for (int k = 0; k < cardsPerColumn; ++k)
                items += cardItem(++card);
            items += "</array></dict>";
        }
        items += "</array></dict>";
    }
    return savedTemplate(items);
}

} // namespace QJBenchPage
