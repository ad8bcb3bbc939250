#pragma once

#include <QString>
#include <QUrl>


class QJNode;

// The markup every element showing cloud content shares: the fixed preview
// texts, the preview boxes and the published snippet.
class QJCloudContent
{
public:
    // The framework resource "down_arrow.png" (its bare name while the
    // resource is missing), the drop placeholder's picture.
    static QUrl bundledDropImageURL();
    // The drop placeholder with the given picture address.
    static QString placeholder(const QUrl &dropImage);
    // The preview's notice while the item is edited on the service's site.
    static QString editingNotice();

    // The published page's cloud cache folder under the relative common files folder.
    static QString cacheFolder(const QString &relativeCommonFilesFolderName);
    // The PHP snippet that renders an item from its preview address; none
    // without an address. Both values are escaped for single-quoted PHP strings.
    static QString cloudCairnSnippet(const QString &previewURLString, const QString &relativeCommonFilesFolderName);

    // The PHP snippet that saves an item's picture into the cache folder, and
    // the img tag that shows it from there: "<cache>/<postId>.<extension>".
    // Every value is escaped for its context (PHP single quotes, attribute).
    static QString cloudImageMarkup(const QString &jsonURLString, const QString &postId, const QString &extension,
                                    const QString &relativeCommonFilesFolderName, const QString &alt);
    // Picture names from a drop go into a file name on the user's server:
    // only these extensions (any case), and a post id of one name of letters,
    // digits, ".", "_" and "-" that does not start with ".".
    static bool isPictureExtension(const QString &extension);
    // Why an address is not read, by the cloud client or by the published
    // page's runtime ("file: addresses are not read", "not a web address");
    // empty when it is an http or https address with a host.
    static QString addressRefusal(const QString &address);
    // Reports, as a problem of the element's page, the address its published
    // page would read when that address is refused.
    static void reportRefusedAddress(const QJNode &node, const QString &address);
    static bool isPostIdName(const QString &postId);

    // The preview markup of an element showing cloud content: the editing
    // notice while `showNotice`, else the element's boxes around its inner
    // preview (through the preview filter) with `inStyle` on the inner element.
    static QString previewHTML(QJNode &node, bool showNotice, const QString &inStyle);
};
