#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QJNode;
class QJPagePlugin;
class QJSlice;

// What one node contributes to a published page: wrappers, comments, content
// with its children, layout CSS, per-block CSS, JavaScript and PHP, library
// needs and asset lists. The node's operations of the same names call these.
class QJNodeOutputRenderer
{
public:
    using SliceList = QList<std::shared_ptr<QJSlice>>;

    // Markup.
    static bool shouldAddComments();
    static bool shouldAddIndents();
    static bool shouldAddLinebreaks();
    static QString contentHTMLWithPrefix(QJNode &node, const QString &prefix,
                                         const std::shared_ptr<QJPagePlugin> &page);
    static QString innerContentWithPrefix(QJNode &node, const QString &prefix);
    static QString emptyContent();
    static QString commentHTML(const QJNode &node);
    static QString preCommentWithPrefix(const QJNode &node, const QString &prefix);
    static QString postCommentWithPrefix(const QJNode &node, const QString &prefix);

    // Layout CSS.
    static QString valueToPx(int value);
    static QString outStyleForPublish(const QJNode &node, bool forPublish);
    static QString inStyleForPublish(QJNode &node, bool forPublish, const QString &withPath);
    static QString borderStyle(const QJNode &node);
    static QString borderWidthStyle(const QJNode &node);
    static QString borderRadiusStyle(const QJNode &node);
    static QString marginStyle(const QJNode &node);
    static QString paddingStyle(const QJNode &node);

    // Per-block files.
    static QString cssEach(QJNode &node);
    static QString phpEach(QJNode &node);
    static QString scriptMember(const QString &id);
    static QString jsClosureScript(const QString &text, bool useJQuery, const QString &id);
    static QString jsEach(QJNode &node);
    static QString cssPage(const QJNode &node);
    static QString phpPage(QJNode &node);
    static QString jsPage(QJNode &node);

    // Needs and assets of the subtree.
    static bool needsJQuery(const QJNode &node);
    static bool needsJQueryUI(const QJNode &node);
    static bool needsMooTools(const QJNode &node);
    static bool needsJavascript(QJNode &node);
    static QStringList assets(const QJNode &node);
    static QStringList siteAssets(const QJNode &node);
    static std::optional<SliceList> slices(QJNode &node);
    static void makeChildrenPerformSelector(QJNode &node, const std::function<void(QJNode &)> &operation);
};
