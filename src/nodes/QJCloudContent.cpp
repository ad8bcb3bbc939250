/*
 * Static helpers that build the markup cloud-content elements emit, both in the preview and in the
 * published PHP page, and that vet the values from a drop before they reach that markup. The two
 * snippet builders take their folder from cacheFolder, so the PHP part and the img tag name the
 * same place. Each outside value passes through the RMString escaper that matches where it lands.
 * addressRefusal and reportRefusedAddress turn an address that would be refused into a problem of
 * the element's page, and previewHTML wraps the element's own inner preview in three nested boxes.
 */
#include "nodes/QJCloudContent.h"

#include "foundation/QJNetwork.h"
#include "host/RMString.h"
#include "kit/QJFrameworkResources.h"
#include "nodes/QJNode.h"
#include "nodes/QJNodeProblems.h"

QUrl QJCloudContent::bundledDropImageURL()
{
    // A null path means the resource was not found; then the bare file name is returned as a
    // relative URL, otherwise a file URL to the resource on disk.
    const QString path = QJFrameworkResources::pathForResource(QStringLiteral("down_arrow"), QStringLiteral("png"));
    return path.isNull() ? QUrl(QStringLiteral("down_arrow.png")) : QUrl::fromLocalFile(path);
}

QString QJCloudContent::placeholder(const QUrl &dropImage)
{
    // The picture address is escaped because it sits inside a single-quoted src attribute; the
    // heading text is fixed.
    return QStringLiteral("<img class='imageStyle' src='")
           + RMString::stringEscapedForHTMLAttribute(dropImage.toString())
           + QStringLiteral("' /><h3 style='color:#aaa; text-align:center; margin:5px auto;'>Drag from Cairns "
                            "Cloud</h3>");
}

QString QJCloudContent::editingNotice()
{
    return QStringLiteral("<h3 style='color:#aaa; text-align:center; margin:5px auto;'>Editing in Cairns "
                          "Cloud<br>Click Done when finished.</h3>");
}

QString QJCloudContent::cacheFolder(const QString &relativeCommonFilesFolderName)
{
    // For example "common" gives "common/cloud_cache", and an empty name gives "/cloud_cache".
    return relativeCommonFilesFolderName + QStringLiteral("/cloud_cache");
}

QString QJCloudContent::cloudCairnSnippet(const QString &previewURLString,
                                          const QString &relativeCommonFilesFolderName)
{
    // Only a null address yields the empty string; an empty but non-null address still yields a
    // snippet, with '' as its address.
    if (previewURLString.isNull())
        return QStringLiteral("");
    // Both values come from outside (a drop, the page's settings) and land in PHP code.
    return QStringLiteral("<?php\n$cairn = new CloudCairn('")
           + RMString::stringEscapedForInclusionInSingleQuotedPHPString(previewURLString) + QStringLiteral("', '")
           + RMString::stringEscapedForInclusionInSingleQuotedPHPString(cacheFolder(relativeCommonFilesFolderName))
           + QStringLiteral("');\n$cairn->render();\n?>\n");
}

QString QJCloudContent::cloudImageMarkup(const QString &jsonURLString, const QString &postId,
                                         const QString &extension, const QString &relativeCommonFilesFolderName,
                                         const QString &alt)
{
    // One escaper for every value placed in a single-quoted PHP string literal.
    const auto php = [](const QString &value) {
        return RMString::stringEscapedForInclusionInSingleQuotedPHPString(value);
    };
    const QString cache = cacheFolder(relativeCommonFilesFolderName);
    // The file the img tag shows: cache "c/cloud_cache", post id "42" and extension "png" give
    // "c/cloud_cache/42.png". The PHP part receives the same folder and extension, but not the
    // post id.
    const QString local = cache + u'/' + postId + u'.' + extension;
    return QStringLiteral("<?php\n$cairn = new CloudImage('") + php(jsonURLString) + QStringLiteral("', '")
           + php(extension) + QStringLiteral("', '") + php(cache) + QStringLiteral("');\n$cairn->render();\n?>\n")
           + QStringLiteral("<img class='imageStyle' src='") + RMString::stringEscapedForHTMLAttribute(local)
           + QStringLiteral("' alt='") + RMString::stringEscapedForHTMLAttribute(alt) + QStringLiteral("' />\n");
}

bool QJCloudContent::isPictureExtension(const QString &extension)
{
    // Built once, on the first call; the comparison ignores case, so "PNG" passes and "svg" does
    // not.
    static const QStringList allowed = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                        QStringLiteral("gif"), QStringLiteral("webp")};
    return allowed.contains(extension, Qt::CaseInsensitive);
}

QString QJCloudContent::addressRefusal(const QString &address)
{
    // Strict parsing makes a malformed address fail here even where tolerant parsing would accept
    // it.
    const QUrl url(address, QUrl::StrictMode);
    if (QJNetwork::isWebAddress(url))
        return QString();
    const QString scheme = QUrl(address).scheme();
    return scheme.isEmpty() || scheme == u"http" || scheme == u"https"
               ? QStringLiteral("not a web address")
               : QStringLiteral("%1: addresses are not read").arg(scheme);
}

void QJCloudContent::reportRefusedAddress(const QJNode &node, const QString &address)
{
    // A null address means none was set, so nothing is reported; an empty but non-null address is
    // refused and reported.
    if (const QString refusal = addressRefusal(address); !address.isNull() && !refusal.isEmpty())
        QJNodeProblems::reportCloudRead(node, QString(), address, refusal);
}

bool QJCloudContent::isPostIdName(const QString &postId)
{
    // A leading dot is refused, so "." and ".." cannot be formed. The loop then admits only ASCII
    // letters, digits, '.', '_' and '-', so "a/b" or "é" fail.
    if (postId.isEmpty() || postId.startsWith(u'.'))
        return false;
    for (const QChar c : postId) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
                           || c == u'.' || c == u'_' || c == u'-';
        if (!plain)
            return false;
    }
    return true;
}

QString QJCloudContent::previewHTML(QJNode &node, bool showNotice, const QString &inStyle)
{
    // All three nested divs carry the node's uid; the outer one also gets the node's publish
    // style.
    const QString uid = node.uid();
    QString html = QStringLiteral("<div class='out' id='") + node.outerElementId() + QStringLiteral("' uid='") + uid
                   + QStringLiteral("' style='") + node.outStyleForPublish(false) + QStringLiteral("' >");
    // While the notice shows, only the outer box is emitted and the inner preview is never built.
    if (showNotice)
        return html + editingNotice() + QStringLiteral("</div>");
    html += QStringLiteral("<div class='") + node.mezClass() + QStringLiteral("' id='") + node.mezElementId()
            + QStringLiteral("' uid='") + uid + QStringLiteral("' >");
    html += QStringLiteral("<div tag='node' uid='") + uid + QStringLiteral("' id='") + node.innerElementId()
            + QStringLiteral("' style='") + inStyle + QStringLiteral(" min-height:20px;min-width:125px;' >");
    // The inner preview goes through the node's shared preview filter before insertion.
    html += QJNode::filterPreview(node.innerPreview());
    // Closes the inner, middle and outer divs opened above.
    html += QStringLiteral("</div></div></div>");
    return html;
}
