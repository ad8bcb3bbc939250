#pragma once

#include <QString>
#include <QUrl>


class QJNode;

// The markup every element showing cloud content shares: the fixed preview
// texts, the preview boxes and the published snippet.
class QJCloudContent
{
public:
    // The drop placeholder with the given picture address.
    static QString placeholder(const QUrl &dropImage);
    // The preview's notice while the item is edited on the service's site.
    static QString editingNotice();

    // The published page's cloud cache folder under the relative common files folder.
    static QString cacheFolder(const QString &relativeCommonFilesFolderName);
    // The PHP snippet that renders an item from its preview address; none
    // without an address. Both values are escaped for single-quoted PHP strings.
    static QString cloudCairnSnippet(const QString &previewURLString, const QString &relativeCommonFilesFolderName);

    // The preview markup of an element showing cloud content: the editing
    // notice while `showNotice`, else the element's boxes around its inner
    // preview (through the preview filter) with `inStyle` on the inner element.
    static QString previewHTML(QJNode &node, bool showNotice, const QString &inStyle);
};
