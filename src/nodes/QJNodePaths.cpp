#include "nodes/QJNode.h"

#include "foundation/NSString.h"
#include "foundation/QJLog.h"
#include "nodes/QJPagePlugin.h"

#include <QUrl>

// The path values a node writes into its markup. A node forwards to its page;
// a node outside any page answers the fixed fallbacks below, which are not all
// those of a page without export parameters (the document root is "files", the
// page id "0").

namespace {

const QString filesFallback = QStringLiteral("files");

template <class Answer>
QString askPage(const QJNode &node, Answer answer, const QString &fallback)
{
    const auto page = node.plugin();
    return page ? answer(*page) : fallback;
}

} // namespace

QString QJNode::tempFilesDirectory() const
{
    const auto page = plugin();
    if (!page) {
        QJLog::log("tempFilesDirectory", QStringLiteral("temp directory being assigned without a plugin"));
        return QString();
    }
    return page->tempFilesDirectory();
}

QString QJNode::filesFolderName() const
{
    return askPage(*this, [](const QJPagePlugin &page) { return page.filesFolderName(); }, filesFallback);
}

QString QJNode::pagePath() const
{
    return askPage(*this, [](const QJPagePlugin &page) { return page.pagePath(); }, QStringLiteral("./"));
}

QString QJNode::assetsFolderName() const
{
    return askPage(*this, [](const QJPagePlugin &page) { return page.assetsFolderName(); },
                   QStringLiteral("../resources"));
}

QString QJNode::relativeCommonFilesFolderName() const
{
    return askPage(*this, [](const QJPagePlugin &page) { return page.relativeCommonFilesFolderName(); },
                   filesFallback);
}

QString QJNode::relativeDocRoot() const
{
    return askPage(*this, [](const QJPagePlugin &page) { return page.relativeDocRoot(); }, filesFallback);
}

QString QJNode::commonFilesFolderName() const
{
    return askPage(*this, [](const QJPagePlugin &page) { return page.commonFilesFolderName(); }, filesFallback);
}

QString QJNode::cssFileName() const
{
    return askPage(*this, [](const QJPagePlugin &page) { return page.cssFileName(); },
                   QStringLiteral("cairns_page_0.css"));
}

QString QJNode::phpFileName() const
{
    return askPage(*this, [](const QJPagePlugin &page) { return page.phpFileName(); },
                   QStringLiteral("cairns_page_0.php"));
}

QString QJNode::javascriptFileName() const
{
    return askPage(*this, [](const QJPagePlugin &page) { return page.jsFileName(); },
                   QStringLiteral("cairns_page_0.js"));
}

QString QJNode::cssPath() const
{
    return NSString::stringByAppendingPathComponent(filesFolderName(), cssFileName());
}

QString QJNode::phpPath() const
{
    return NSString::stringByAppendingPathComponent(filesFolderName(), phpFileName());
}

QString QJNode::javascriptPath() const
{
    return NSString::stringByAppendingPathComponent(filesFolderName(), javascriptFileName());
}

QString QJNode::assetPath() const
{
    // Strict parsing: text that is no valid URL (a space, a stray "%") answers
    // none rather than a silently repaired address; so do null and "".
    const QUrl url(assetsFolderName(), QUrl::StrictMode);
    if (!url.isValid())
        return QString();
    return url.toString(QUrl::FullyEncoded);
}
