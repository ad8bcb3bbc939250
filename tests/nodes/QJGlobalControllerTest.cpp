/*
 * Tests the per-document store of shared node values. There is one store per open document, kept
 * in a registry under the document's key and removed on close. It posts a property or content
 * notification on each real change, and it loads saved values once, and only before any write.
 * Fixture pages made from the same document reach the same store, so a change on one linked node
 * reaches every node with the same gid in that document. Each touched node counts one plugin
 * change, and the markup rewrite waits for the manual clock. Further tests check that loaded maps
 * cannot set link fields, that unknown keys are logged, and that detached nodes neither post nor
 * take values.
 */
#include "QJNodeTestSupport.h"

#include "foundation/QJKeyedArchiver.h"
#include "foundation/QJLog.h"
#include "foundation/QJManualScheduler.h"
#include "foundation/QJNotificationCenter.h"
#include "foundation/QJStyledText.h"
#include "host/RWDocument.h"
#include "nodes/QJGlobalController.h"

#include <gtest/gtest.h>

namespace {

// Every store notification, in order.
class NotificationLog
{
public:
    // Observes both store notification names with a null sender, so posts from every store land in
    // received, in the order they are posted.
    NotificationLog()
    {
        auto &center = QJNotificationCenter::defaultCenter();
        for (const QString &name : {QStringLiteral("QJGlobalPropertyChanged"), QStringLiteral("QJGlobalContentChanged")})
            m_tokens.push_back(center.addObserver(name, nullptr, [this](const QJNotification &notification) {
                received.append(notification);
            }));
    }
    // Filled by the observer lambdas; tests compare its size with the number of writes that really
    // changed something.
    QList<QJNotification> received;

private:
    // Held for the log's whole lifetime, because the observer lambdas capture this.
    std::vector<QJNotificationCenter::Token> m_tokens;
};

// An editor that records the markup writes.
class WriteRecorder : public FakeEditor
{
public:
    // Outer rewrites record only the id, since tests only ask whether a node's outer element was
    // rewritten; inner writes keep the HTML so a test can match an "inner id=" prefix.
    void replaceOuterHTML(const QString &id, const QString &) override { writes << QStringLiteral("outer ") + id; }
    void replaceInnerHTML(const QString &id, const QString &html) override
    {
        writes << QStringLiteral("inner %1=%2").arg(id, html);
    }
    QStringList writes;
};

// A page of a document: its store is the document's.
class DocumentPage : public FakePlugin
{
public:
    // Pages built from the same document pointer reach one store through globalController; the
    // recorder becomes the editor so each page's writes can be inspected.
    explicit DocumentPage(std::shared_ptr<RWDocument> document) : host(std::move(document))
    {
        editor = recorder;
    }
    // Looks the store up by the page's document, so two pages of one document get the same store
    // and a page of another document gets a different one.
    std::shared_ptr<QJGlobalController> globalController() const override
    {
        return QJGlobalController::controllerForDocument(host);
    }
    // Counts instead of broadcasting; the tests expect one count per node on this page that took a
    // change.
    void broadcastPluginChanged() override { ++changes; }

    std::shared_ptr<RWDocument> host;
    std::shared_ptr<WriteRecorder> recorder = std::make_shared<WriteRecorder>();
    int changes = 0;
};

// Wraps plain text as styled text so content values can be compared by equality.
QJStyledText styled(const QString &text)
{
    return QJStyledText(text);
}

} // namespace

// The store ------------------------------------------------------------------------

TEST(QJGlobalController, OneStorePerOpenDocumentAndNoneAfterClose)
{
    const auto first = std::make_shared<RWDocument>();
    const auto second = std::make_shared<RWDocument>();
    // The first request creates the document's store; a second request returns the same pointer,
    // and the registry entry under keyForDocument holds that pointer too.
    const auto store = QJGlobalController::controllerForDocument(first);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(QJGlobalController::controllerForDocument(first), store);
    EXPECT_NE(QJGlobalController::controllerForDocument(second), store);
    EXPECT_EQ(QJGlobalController::controllers()->at(QJGlobalController::keyForDocument(first)), store);

    // A closed document's loaded values never come back.
    store->loadProperties({{QStringLiteral("g"), QVariantMap{{QStringLiteral("width"), 3}}}});
    // After removal, asking again builds a new, unloaded store, so the width loaded just above is
    // gone.
    QJGlobalController::removeControllerForDocument(first);
    const auto reopened = QJGlobalController::controllerForDocument(first);
    EXPECT_NE(reopened, store);
    EXPECT_FALSE(reopened->isLoaded());
    EXPECT_TRUE(reopened->allProperties().isEmpty());

    QJLogCapture log;
    // A null document yields no store and logs exactly one line, and its key is a null string.
    EXPECT_EQ(QJGlobalController::controllerForDocument(nullptr), nullptr);
    EXPECT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(QJGlobalController::keyForDocument(nullptr).isNull());
    // Removes both registry entries so these documents leave no store behind for later tests.
    QJGlobalController::removeControllerForDocument(first);
    QJGlobalController::removeControllerForDocument(second);
}

TEST(QJGlobalController, PostsOneNotificationPerChangeUnderTheRightName)
{
    QJGlobalController store;
    NotificationLog log;
    // Five writes give two posts. 40 posts. 40.0 equals 40 as a value and posts nothing. The empty
    // QVariant posts nothing and leaves 40 in place, as the last check shows. The first "hi"
    // content posts. The second, equal "hi" does not.
    store.setValue(40, QStringLiteral("width"), QStringLiteral("g"));
    store.setValue(40.0, QStringLiteral("width"), QStringLiteral("g")); // equal by value
    store.setValue(QVariant(), QStringLiteral("width"), QStringLiteral("g"));
    store.setContent(QVariant::fromValue(styled(QStringLiteral("hi"))), QStringLiteral("c"));
    store.setContent(QVariant::fromValue(styled(QStringLiteral("hi"))), QStringLiteral("c"));

    ASSERT_EQ(log.received.size(), 2);
    EXPECT_EQ(log.received[0].name, QStringLiteral("QJGlobalPropertyChanged"));
    EXPECT_EQ(log.received[0].object, &store);
    // The property notification's userInfo carries the new value, the property name and the gid,
    // under the keys value, property and gid.
    EXPECT_EQ(log.received[0].userInfo,
              (QVariantMap{{QStringLiteral("value"), 40}, {QStringLiteral("property"), QStringLiteral("width")},
                           {QStringLiteral("gid"), QStringLiteral("g")}}));
    EXPECT_EQ(log.received[1].name, QStringLiteral("QJGlobalContentChanged"));
    EXPECT_EQ(store.contentForGid(QStringLiteral("c")).value<QJStyledText>(), styled(QStringLiteral("hi")));
    EXPECT_EQ(store.valueForProperty(QStringLiteral("width"), QStringLiteral("g")), QVariant(40));
}

TEST(QJGlobalController, LoadsOnceAndOnlyBeforeAnyWrite)
{
    // "broken" maps to 7, not to a map, so loading skips it and logs its name, while "g" loads
    // normally.
    const QVariantMap saved = {{QStringLiteral("g"), QVariantMap{{QStringLiteral("width"), 3}}},
                               {QStringLiteral("broken"), 7}};
    QJGlobalController loaded;
    QJLogCapture log;
    loaded.loadProperties(saved);
    EXPECT_TRUE(log.contains(QStringLiteral("broken")));
    // A second load is ignored: "h" never appears and only g remains.
    loaded.loadProperties({{QStringLiteral("h"), QVariantMap()}});
    EXPECT_EQ(loaded.allProperties(),
              (QVariantMap{{QStringLiteral("g"), QVariantMap{{QStringLiteral("width"), 3}}}}));

    QJGlobalController written;
    // One write before any load makes the later load a no-op, so g reads as an empty map.
    written.setValue(1, QStringLiteral("width"), QStringLiteral("x"));
    written.loadProperties(saved);
    EXPECT_EQ(written.propertiesForGid(QStringLiteral("g")), QVariantMap());
    // Asking for a new gid keeps its empty map.
    EXPECT_EQ(written.allProperties().keys(), (QStringList{QStringLiteral("g"), QStringLiteral("x")}));
}

// Linked nodes ------------------------------------------------------------------------

class QJGlobalNodesTest : public testing::Test
{
protected:
    // Stores live in a registry shared by all tests, so each test removes both documents' stores
    // to keep values from carrying over.
    void TearDown() override
    {
        QJGlobalController::removeControllerForDocument(document);
        QJGlobalController::removeControllerForDocument(otherDocument);
    }

    // A block under a page root on the page, linked by the given fields.
    std::shared_ptr<QJNode> addNode(const std::shared_ptr<DocumentPage> &page, const QVariantMap &fields)
    {
        // Each node gets its own top node, and its link fields are set before the root reaches the
        // page, so they are in place when setPlugin attaches it.
        auto root = QJNode::make<QJTopNode>();
        auto node = QJNode::make();
        root->addNode(node);
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            node->setValueForKeyPath(it.value(), it.key());
        // pageRoot is overwritten by each added node; roots keeps every root alive for the length
        // of the test.
        page->recorder->pageRoot = root;
        roots.push_back(root);
        root->setPlugin(page);
        // Advancing the clock runs any refresh that attaching scheduled. Writes and change counts
        // are then cleared, so a test sees only what its own steps cause.
        clock->advance(1);
        page->recorder->writes.clear();
        page->changes = 0;
        return node;
    }

    // Delayed work runs only when a test advances this clock.
    QJManualSchedulerScope clock;
    std::shared_ptr<RWDocument> document = std::make_shared<RWDocument>();
    std::shared_ptr<RWDocument> otherDocument = std::make_shared<RWDocument>();
    // first and second share document and so share one store; foreign uses otherDocument and has a
    // store of its own.
    std::shared_ptr<DocumentPage> first = std::make_shared<DocumentPage>(document);
    std::shared_ptr<DocumentPage> second = std::make_shared<DocumentPage>(document);
    std::shared_ptr<DocumentPage> foreign = std::make_shared<DocumentPage>(otherDocument);
    std::vector<std::shared_ptr<QJTopNode>> roots;
};

TEST_F(QJGlobalNodesTest, AChangeTravelsOnceThroughTheDocumentsLinkedNodes)
{
    const QVariantMap linked = {{QStringLiteral("globalPropertiesId"), QStringLiteral("g")},
                                {QStringLiteral("globalProperties"), true}};
    // a and b share gid g across two pages of one document. unlinked uses gid other, and elsewhere
    // uses g in a different document.
    const auto a = addNode(first, linked);
    const auto b = addNode(second, linked);
    const auto unlinked = addNode(second, {{QStringLiteral("globalPropertiesId"), QStringLiteral("other")},
                                           {QStringLiteral("globalProperties"), true}});
    const auto elsewhere = addNode(foreign, linked);
    NotificationLog log;

    // One key-path write on a posts exactly one notification. b takes the caption; unlinked and
    // elsewhere do not. Each page of the document counts one change: a on first, b on second.
    a->setValueForKeyPath(QStringLiteral("note"), QStringLiteral("custom.caption"));
    EXPECT_EQ(log.received.size(), 1);
    EXPECT_EQ(a->valueForKeyPath(QStringLiteral("custom.caption")), QStringLiteral("note"));
    EXPECT_EQ(b->valueForKeyPath(QStringLiteral("custom.caption")), QStringLiteral("note"));
    EXPECT_FALSE(unlinked->valueForKeyPath(QStringLiteral("custom.caption")).isValid());
    EXPECT_FALSE(elsewhere->valueForKeyPath(QStringLiteral("custom.caption")).isValid());
    EXPECT_EQ(first->changes, 1);
    EXPECT_EQ(second->changes, 1);
    EXPECT_EQ(foreign->changes, 0);

    // The linked node on the other page is refreshed after the short delay.
    clock->advance(1);
    // b's outer element is rewritten once the clock moves, and the page of the other document gets
    // no writes at all.
    EXPECT_TRUE(second->recorder->writes.contains(QStringLiteral("outer ") + b->outerElementId()));
    EXPECT_TRUE(foreign->recorder->writes.isEmpty());
}

TEST_F(QJGlobalNodesTest, ThreeTextsShareOneContent)
{
    const QVariantMap linked = {{QStringLiteral("globalContentId"), QStringLiteral("c")},
                                {QStringLiteral("globalContent"), true}};
    // a and b sit on the first page and c on the second, all linked to content id c.
    const auto a = addNode(first, linked);
    const auto b = addNode(first, linked);
    const auto c = addNode(second, linked);
    NotificationLog log;

    const QJStyledText text = styled(QStringLiteral("shared"));
    // Setting the text and then broadcasting yields exactly one content notification, which
    // carries the same styled text to b and c.
    a->setAttributedText(QVariant::fromValue(text));
    a->broadcastGlobalContent();
    EXPECT_EQ(log.received.size(), 1);
    for (const auto &node : {b, c})
        EXPECT_EQ(node->attributedText().value<QJStyledText>(), text);
    // Only the prefix of c's inner write is matched; the markup after "=" is not checked.
    EXPECT_TRUE(second->recorder->writes.contains(QStringLiteral("inner %1=").arg(c->innerElementId())));
    EXPECT_EQ(first->changes, 2); // a and b
    EXPECT_EQ(second->changes, 1);

    // Content that is no styled text is refused by every node.
    QJLogCapture refused;
    // A plain string is not styled text. Each of the three linked nodes refuses it and logs one
    // line, which gives the count of 3, and b keeps the shared text.
    QJGlobalController::controllerForDocument(document)->setContent(QStringLiteral("plain"), QStringLiteral("c"));
    EXPECT_EQ(b->attributedText().value<QJStyledText>(), text);
    EXPECT_EQ(refused.lines().size(), 3);
}

TEST_F(QJGlobalNodesTest, ContentFromAPropertyListFormReachesTheLinkedTexts)
{
    const QVariantMap linked = {{QStringLiteral("globalContentId"), QStringLiteral("c")},
                                {QStringLiteral("globalContent"), true}};
    const auto a = addNode(first, linked);
    const auto b = addNode(second, linked);
    // The "content" entry is a plain string, yet b ends up with styled text "typed", so the string
    // becomes styled text before it is broadcast.
    a->configureWithDictionary({{QStringLiteral("content"), QStringLiteral("typed")}}, true);
    a->broadcastGlobalContent();
    EXPECT_EQ(b->attributedText().value<QJStyledText>(), styled(QStringLiteral("typed")));
}

TEST_F(QJGlobalNodesTest, LinkedNodesTakeTheStoresValuesWhenTheyReachAPage)
{
    const auto store = QJGlobalController::controllerForDocument(document);
    const QVariantMap content = {{QStringLiteral("content"), QVariant::fromValue(styled(QStringLiteral("kept")))}};
    // The values are loaded before the node reaches a page. On attaching, the node takes width 40
    // from g and the styled text from c.
    store->loadProperties({{QStringLiteral("g"), QVariantMap{{QStringLiteral("width"), 40}}},
                           {QStringLiteral("c"), content}});

    const auto node = addNode(first, {{QStringLiteral("globalPropertiesId"), QStringLiteral("g")},
                                      {QStringLiteral("globalContentId"), QStringLiteral("c")},
                                      {QStringLiteral("globalContent"), true}});
    EXPECT_EQ(node->width(), 40);
    // Only the gid was set among the fields, yet the flag reads true once the node is linked.
    EXPECT_TRUE(node->globalProperties());
    EXPECT_EQ(node->attributedText().value<QJStyledText>(), styled(QStringLiteral("kept")));
}

TEST_F(QJGlobalNodesTest, ACraftedPropertiesMapReachesOnlyOrdinaryFields)
{
    const auto store = QJGlobalController::controllerForDocument(document);
    // g's map also holds link fields, a dotted link path and an unknown key, and c holds a plain
    // string instead of styled text.
    store->loadProperties(
        {{QStringLiteral("g"),
          QVariantMap{{QStringLiteral("width"), 40},
                      {QStringLiteral("globalPropertiesId"), QStringLiteral("stolen")},
                      {QStringLiteral("custom.globalContentId"), QStringLiteral("stolen")},
                      {QStringLiteral("globalContent"), true},
                      {QStringLiteral("noSuchField"), 1}}},
         {QStringLiteral("c"), QVariantMap{{QStringLiteral("content"), QStringLiteral("<script>")}}}});

    QJLogCapture log;
    const auto node = addNode(first, {{QStringLiteral("globalPropertiesId"), QStringLiteral("g")},
                                      {QStringLiteral("globalContentId"), QStringLiteral("c")},
                                      {QStringLiteral("globalContent"), true}});
    // Only width is applied. Both ids keep their values, the text stays unset, and the unknown key
    // and the non-styled content each leave a log line.
    EXPECT_EQ(node->width(), 40);
    EXPECT_EQ(node->globalPropertiesId(), QStringLiteral("g"));
    EXPECT_EQ(node->globalContentId(), QStringLiteral("c"));
    EXPECT_FALSE(node->attributedText().isValid());
    EXPECT_TRUE(log.contains(QStringLiteral("noSuchField")));
    EXPECT_TRUE(log.contains(QStringLiteral("no styled text")));

    // A posted link name is ignored in the same way.
    store->setValue(QStringLiteral("stolen"), QStringLiteral("globalPropertiesId"), QStringLiteral("g"));
    EXPECT_EQ(node->globalPropertiesId(), QStringLiteral("g"));
    // The ignored key changes nothing on the node, so the page counts no change.
    EXPECT_EQ(first->changes, 0);
}

TEST_F(QJGlobalNodesTest, AnArchivedNodeWithAGidComesBackLinked)
{
    const auto node = QJNode::make();
    // Setting only the id leaves the flag off; reading the archive back turns it on because a gid
    // is present.
    node->setGlobalPropertiesId(QStringLiteral("g"));
    ASSERT_FALSE(node->globalProperties());
    const auto copy = QJNode::nodeWithArchivedData(QJNode::archivedDataWithNode(node));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->globalProperties());
}

TEST_F(QJGlobalNodesTest, DetachedNodesSendAndTakeNothing)
{
    // With no root and no page, the node reaches no store. Its write posts nothing, and a store
    // write for g leaves its width at 12.
    const auto node = QJNode::make();
    node->setGlobalProperties(true);
    node->setGlobalPropertiesId(QStringLiteral("g"));
    NotificationLog log;
    node->setValueForKeyPath(12, QStringLiteral("width"));
    EXPECT_TRUE(log.received.isEmpty());

    QJGlobalController::controllerForDocument(document)->setValue(30, QStringLiteral("width"), QStringLiteral("g"));
    EXPECT_EQ(node->width(), 12);
}
