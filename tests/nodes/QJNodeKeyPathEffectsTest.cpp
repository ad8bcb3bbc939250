#include "QJNodeTestSupport.h"

#include "foundation/QJLog.h"
#include "foundation/QJManualScheduler.h"
#include "foundation/QJNotificationCenter.h"
#include "nodes/QJGlobalController.h"
#include "nodes/QJNodeFieldTable.h"

#include <QColor>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// A block that writes what it hands to the global store into the editor's
// journal, so that the broadcast shows in order among the preview writes.
class BroadcastNode : public QJNode
{
public:
    explicit BroadcastNode(Key key) : QJNode(key) {}

    void broadcastGlobalPropertyForKeyPath(const QVariant &value, const QString &keyPath) override
    {
        if (journal)
            *journal << QStringLiteral("broadcast %1=%2 %3")
                            .arg(keyPath, QJNodeFieldTable::describe(value), QLatin1String(value.typeName()));
        QJNode::broadcastGlobalPropertyForKeyPath(value, keyPath);
    }

    QStringList *journal = nullptr;
};

const QVariant kEmptyURL = QUrl(QString());

struct EffectCase
{
    const char *name;
    QList<std::pair<QString, QVariant>> state; // set before the edit, without live effects
    QString keyPath;
    QVariant value;
    QStringList now;   // the editor's calls during the edit ("IN"/"OUT": the node's elements)
    QStringList later; // the calls once the short delay has passed
    bool flushed;      // the node's and its ancestors' cached markup dropped
    QString refusal;   // the log line, when the edit is refused
    bool childCachesDropped = false;
};

QStringList delayedRefresh()
{
    return {QStringLiteral("outer OUT")};
}

const QString kRefused = QStringLiteral("error: %1 is not a valid value for %2");

const EffectCase kEffectCases[] = {
    // Width: the outer element's width and float by the mode after the store, then a delayed refresh.
    {"widthWhileFullWidth", {}, "width", 50,
     {"style OUT width=100%", "style OUT float=none", "redraw", "broadcast width=50 int"}, delayedRefresh(), true, {}},
    {"widthInPercent", {{"widthMode", 1}}, "width", 80,
     {"style OUT width=80%", "style OUT float=none", "redraw", "broadcast width=80 int"}, delayedRefresh(), true, {}},
    {"fixedWidth", {{"widthMode", 2}}, "fixedWidth", 300,
     {"style OUT width=300px", "style OUT float=none", "redraw", "broadcast fixedWidth=300 int"}, delayedRefresh(),
     true, {}},
    {"floatingFixedWidth", {}, "widthMode", 3,
     {"style OUT width=250px", "style OUT float=left", "redraw", "broadcast widthMode=3 int"}, delayedRefresh(), true,
     {}},
    {"widthModeOutsideTheFour", {}, "widthMode", 5, {"redraw", "outer OUT", "broadcast widthMode=5 int"}, {}, true, {}},
    // Position: the outer margins by the value, then a delayed refresh.
    {"positionLeft", {}, "position", 0,
     {"style OUT margin-left=0", "style OUT margin-right=auto", "redraw", "broadcast position=0 int"},
     delayedRefresh(), true, {}},
    {"positionCentre", {{"position", 0}}, "position", 1,
     {"style OUT margin-left=auto", "style OUT margin-right=auto", "redraw", "broadcast position=1 int"},
     delayedRefresh(), true, {}},
    {"positionRight", {}, "position", 2,
     {"style OUT margin-left=auto", "style OUT margin-right=0", "redraw", "broadcast position=2 int"},
     delayedRefresh(), true, {}},
    {"positionUnknown", {}, "position", 7, {"redraw", "broadcast position=7 int"}, delayedRefresh(), true, {}},
    // Box styles on the inner element; border and padding re-render at once, corners and margin later.
    {"background", {}, "backgroundColor", "#ff0000", {"redraw", "broadcast backgroundColor=#ff0000 QString"},
     delayedRefresh(), true, {}},
    {"borderWidth", {}, "borderWidth", 2,
     {"style IN border=solid #000000", "style IN border-width= 2px", "outer OUT", "broadcast borderWidth=2 int"}, {},
     true, {}},
    {"borderWidthTop", {{"borderAdvanced", true}, {"borderColor", "#00ff00"}}, "borderWidthTop", 3,
     {"style IN border=solid #00ff00", "style IN border-width=3px 0 0 0", "outer OUT",
      "broadcast borderWidthTop=3 int"},
     {}, true, {}},
    {"cornerRadius", {}, "borderRadius", 6,
     {"style IN border-radius= 6px", "broadcast borderRadius=6 int", "redraw"}, delayedRefresh(), true, {}},
    {"padding", {}, "paddingWidth", 4, {"style IN padding= 4px", "outer OUT", "broadcast paddingWidth=4 int", "redraw"},
     {}, true, {}},
    {"margin", {{"marginAdvanced", true}}, "marginWidthLeft", 5,
     {"style IN margin=0 0 0 5px", "broadcast marginWidthLeft=5 int", "redraw"}, delayedRefresh(), true, {}},
    // Text that converts to a number stores the number; the store is handed the text.
    {"textNumber", {}, "borderWidth", "2",
     {"style IN border=solid #000000", "style IN border-width= 2px", "outer OUT", "broadcast borderWidth=2 QString"},
     {}, true, {}},
    // The render flag drops the children's caches, then takes the general path.
    {"renderFlag", {}, "renderEnable", false, {"redraw", "outer OUT", "broadcast renderEnable=0 bool"}, {}, true, {},
     true},
    // The general path.
    {"customValue", {}, "custom.title", "Hi", {"redraw", "outer OUT", "broadcast custom.title=Hi QString"}, {}, true,
     {}},
    {"plainFlag", {}, "hidden", true, {"redraw", "outer OUT", "broadcast hidden=1 bool"}, {}, true, {}},
    // Links to the store: stored, no preview work, nothing told to the store.
    {"globalPropertiesId", {}, "globalPropertiesId", "gid-1", {}, {}, false, {}},
    {"globalContent", {}, "globalContent", true, {}, {}, false, {}},
    // Clearing with the empty URL: a re-render at once.
    {"clearCustomImage", {{"custom.pic", QUrl::fromLocalFile("/pics/p.png")}}, "custom.pic", kEmptyURL,
     {"redraw", "outer OUT", "broadcast custom.pic= QUrl"}, {}, true, {}},
    {"clearURLField", {{"backgroundImage", QUrl::fromLocalFile("/pics/b.png")}}, "backgroundImage", kEmptyURL,
     {"redraw", "outer OUT", "broadcast backgroundImage= QUrl"}, {}, true, {}},
    {"clearLink", {{"globalContentId", "gid-2"}}, "globalContentId", kEmptyURL, {"redraw", "outer OUT"}, {}, true, {}},
    // Edits that change nothing.
    {"none", {}, "width", QVariant(), {}, {}, false, {}},
    {"equalValue", {}, "width", 100, {}, {}, false, {}},
    {"equalText", {}, "width", "100", {}, {}, false, {}},
    {"equalFlagAndNumber", {{"hidden", true}}, "hidden", 1, {}, {}, false, {}},
    {"unknownKey", {}, "nonsense", 1, {}, {}, false, kRefused.arg("1", "nonsense")},
    {"globalValue", {}, "globalValue", 1, {}, {}, false, kRefused.arg("1", "globalValue")},
    {"globalKeyPath", {}, "globalKeyPath", "width", {}, {}, false, kRefused.arg("width", "globalKeyPath")},
    {"wrongType", {}, "width", QColor(Qt::red), {}, {}, false, kRefused.arg("#ff0000", "width")},
    {"clearInteger", {}, "width", kEmptyURL, {}, {}, false, kRefused.arg("", "width")},
    {"clearUnknownKey", {}, "nonsense", kEmptyURL, {}, {}, false, kRefused.arg("", "nonsense")},
};

void PrintTo(const EffectCase &c, std::ostream *out)
{
    *out << c.name;
}

class QJNodeKeyPathEffects : public testing::TestWithParam<EffectCase>
{
protected:
    void SetUp() override
    {
        page->editor = editor;
        editor->pageRoot = root;
        node->journal = &editor->writes;
        root->addNode(node);
        node->addNode(child);
        root->setPlugin(page);
        clock->advance(1);
        editor->writes.clear();
    }

    // The editor's calls so far, with the node's element ids shortened.
    QStringList takeWrites()
    {
        QStringList writes = std::exchange(editor->writes, {});
        for (QString &write : writes) {
            write.replace(node->innerElementId(), QStringLiteral("IN"));
            write.replace(node->outerElementId(), QStringLiteral("OUT"));
        }
        return writes;
    }

    QJManualSchedulerScope clock;
    std::shared_ptr<FakePlugin> page = std::make_shared<FakePlugin>();
    std::shared_ptr<RecordingEditor> editor = std::make_shared<RecordingEditor>();
    std::shared_ptr<QJTopNode> root = QJNode::make<QJTopNode>();
    std::shared_ptr<BroadcastNode> node = QJNode::make<BroadcastNode>();
    std::shared_ptr<QJNode> child = QJNode::make();
};

TEST_P(QJNodeKeyPathEffects, PreviewCallsInOrder)
{
    const EffectCase &c = GetParam();
    for (const auto &[keyPath, value] : c.state)
        node->setValueWithoutRefreshForKeyPath(value, keyPath);
    root->setInnerCache(QStringLiteral("<root/>"));
    node->setInnerCache(QStringLiteral("<node/>"));
    child->setInnerCache(QStringLiteral("<child/>"));
    child->setImageCaches({{QStringLiteral("k"), 1}});
    const QVariant before = node->valueForKeyPath(c.keyPath);

    QJLogCapture log;
    node->setValueForKeyPath(c.value, c.keyPath);
    EXPECT_EQ(takeWrites(), c.now);
    clock->advance(0.06);
    EXPECT_EQ(takeWrites(), c.later);

    // A refresh renders the node's markup again, so a dropped cache may hold new markup.
    EXPECT_EQ(root->innerCache() != QLatin1String("<root/>"), c.flushed);
    EXPECT_EQ(node->innerCache() != QLatin1String("<node/>"), c.flushed);
    EXPECT_EQ(child->innerCache() != QLatin1String("<child/>"), c.childCachesDropped);
    EXPECT_EQ(child->imageCaches().isEmpty(), c.childCachesDropped);
    if (c.refusal.isNull()) {
        EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(u'\n').toStdString();
    } else {
        EXPECT_EQ(log.lines().size(), 1);
        EXPECT_TRUE(log.contains(c.refusal)) << log.lines().join(u'\n').toStdString();
        EXPECT_TRUE(QJNodeFieldTable::valuesEqual(node->valueForKeyPath(c.keyPath), before));
    }
}

INSTANTIATE_TEST_SUITE_P(Groups, QJNodeKeyPathEffects, testing::ValuesIn(kEffectCases),
                         [](const testing::TestParamInfo<EffectCase> &row) { return std::string(row.param.name); });

// Without an editor the style patches, redraw and refresh do nothing, but the
// value is stored and the change still handed on.
TEST(QJNodeKeyPathEffectsWithoutEditor, StoresAndBroadcasts)
{
    QJManualSchedulerScope clock;
    QStringList journal;
    const auto page = std::make_shared<FakePlugin>();
    const auto parent = QJNode::make();
    const auto node = QJNode::make<BroadcastNode>();
    node->journal = &journal;
    parent->addNode(node);
    parent->setPlugin(page);
    for (const char *keyPath : {"borderWidth", "borderRadius", "width", "position"})
        node->setValueForKeyPath(2, QLatin1String(keyPath));
    clock->advance(1);
    EXPECT_EQ(node->borderWidth(), 2);
    EXPECT_EQ(node->position(), 2);
    EXPECT_EQ(journal, (QStringList{"broadcast borderWidth=2 int", "broadcast borderRadius=2 int",
                                    "broadcast width=2 int", "broadcast position=2 int"}));
}

// A page whose store is shared by its linked nodes.
class StorePage : public FakePlugin
{
public:
    std::shared_ptr<QJGlobalController> globalController() const override { return store; }
    std::shared_ptr<QJGlobalController> store = std::make_shared<QJGlobalController>();
};

// A linked change reaches the store once; the other linked nodes apply it, and
// their own broadcast of the same value ends the exchange.
TEST(QJNodeKeyPathEffectsLinked, AChangeTravelsOnceThroughTheLinkedNodes)
{
    QJManualSchedulerScope clock;
    int notifications = 0;
    const auto token = QJNotificationCenter::defaultCenter().addObserver(
        QStringLiteral("QJGlobalPropertyChanged"), nullptr, [&](const QJNotification &) { ++notifications; });
    const auto page = std::make_shared<StorePage>();
    const auto root = QJNode::make();
    QList<std::shared_ptr<QJNode>> linked;
    for (int i = 0; i < 3; ++i) {
        const auto node = QJNode::make();
        root->addNode(node);
        node->setGlobalPropertiesId(i < 2 ? QStringLiteral("shared") : QStringLiteral("other"));
        node->setGlobalProperties(true);
        linked << node;
    }
    root->setPlugin(page);

    linked[0]->setValueForKeyPath(QStringLiteral("Hello"), QStringLiteral("custom.title"));
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(linked[1]->valueForKeyPath(QStringLiteral("custom.title")), QVariant(QStringLiteral("Hello")));
    EXPECT_FALSE(linked[2]->valueForKeyPath(QStringLiteral("custom.title")).isValid()) << "another gid";

    // Text for a number field: each node stores the number, the store keeps the text as given.
    linked[1]->setValueForKeyPath(QStringLiteral("3"), QStringLiteral("borderWidth"));
    EXPECT_EQ(notifications, 2);
    EXPECT_EQ(linked[0]->borderWidth(), 3);
    EXPECT_EQ(page->store->valueForProperty(QStringLiteral("borderWidth"), QStringLiteral("shared")),
              QVariant(QStringLiteral("3")));

    linked[0]->setValueForKeyPath(QStringLiteral("gid-2"), QStringLiteral("globalPropertiesId"));
    EXPECT_EQ(linked[0]->globalPropertiesId(), QStringLiteral("gid-2"));
    EXPECT_EQ(notifications, 2) << "links are never broadcast";
}

} // namespace
