/*
 * Tests QJProperty, the inspector's binding between one property definition and one key path on a
 * node. The fixture links a fake editor that records each undo state with the node's value at that
 * moment, and a fake page that counts relayout requests and maps URLs under "/store/". A manual
 * scheduler lets each test run deferred main-queue work when it chooses. Together they check key
 * path resolution, clear values shown without writing, clamping with one undo record per real
 * change, drags as one edit, deferred clearing, bitmap cache dropping, select indexes, enable
 * conditions, derived texts, outside changes, and deferred work that outlives its node or
 * property.
 */
#include "QJNodeTestSupport.h"

#include "foundation/QJManualScheduler.h"
#include "host/RWLink.h"
#include "nodes/QJNodeFieldTable.h"
#include "nodes/QJProperty.h"

#include <QColor>
#include <QImage>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// The editor's undo records, each with the value the node held when it was made.
class UndoEditor : public FakeEditor
{
public:
    struct Record
    {
        QString keyPath;
        QString title;
        QVariant before;
    };
    void saveUndoStateWithNode(const std::shared_ptr<QJNode> &node, const QString &keyPath,
                               const QString &title) override
    {
        // The value is read while the undo state is saved, before the change is written, so before
        // holds what the node had until then.
        records.append({keyPath, title, node->valueForKeyPath(keyPath)});
    }
    QList<Record> records;
};

class InspectorPage : public FakePlugin
{
public:
    // The path is appended after "/store/", so an absolute path gives a double slash, as the
    // derived-text case expects.
    QUrl urlForUrl(const QUrl &url) const override
    {
        return QUrl::fromLocalFile(QStringLiteral("/store/") + url.path());
    }
    void setInfoNeedsRelayout() override { ++relayouts; }
    int relayouts = 0;
};

class QJPropertyTest : public testing::Test
{
protected:
    // The editor is attached to the page and the page to the node, so edits made through a
    // property reach UndoEditor.
    QJPropertyTest()
    {
        page->editor = editor;
        node->setPlugin(page);
    }

    std::shared_ptr<QJProperty> property(const QVariantMap &definition)
    {
        return QJProperty::propertyWithDictionary(definition, node);
    }

    // Every value the node held at the key path, in order.
    QVariantList watchNode(const QString &keyPath)
    {
        // The token is kept so the observer stays registered for the whole test. The returned list
        // is a copy of what was heard so far, so later values must be read from nodeValues.
        m_watches.push_back(node->observeValueForKeyPath(keyPath, [this](const QVariant &v) { nodeValues << v; }));
        return nodeValues;
    }

    // runMainQueue runs the work queued so far and, as the late-work test checks, returns how many
    // items it ran.
    QJManualSchedulerScope clock;
    std::shared_ptr<UndoEditor> editor = std::make_shared<UndoEditor>();
    std::shared_ptr<InspectorPage> page = std::make_shared<InspectorPage>();
    std::shared_ptr<QJNode> node = QJNode::make<HookNode>();
    QVariantList nodeValues;

private:
    std::vector<QJNodeObservers::Token> m_watches;
};

// A slider whose title "Width" becomes the undo title "Width Change" and whose id gives the key
// path "custom.size".
QVariantMap slider()
{
    return {{QStringLiteral("id"), QStringLiteral("size")},
            {QStringLiteral("title"), QStringLiteral("Width")},
            {QStringLiteral("type"), QStringLiteral("slider")}};
}

TEST_F(QJPropertyTest, ReadsItsDefinitionWithDefaultsAndTheKeyPathRule)
{
    struct Case
    {
        QVariant id;
        QString keyPath;
    };
    const QList<Case> cases = {
        {QStringLiteral("default###width"), QStringLiteral("width")},
        {QStringLiteral("a###b###c"), QStringLiteral("b")},
        {QStringLiteral("size"), QStringLiteral("custom.size")},
        {QVariant(), QStringLiteral("custom.") + node->nid()},
    };
    for (const Case &c : cases) {
        QVariantMap definition{{QStringLiteral("type"), QStringLiteral("number")}};
        if (c.id.isValid())
            definition.insert(QStringLiteral("id"), c.id);
        EXPECT_EQ(property(definition)->valueKeyPath(), c.keyPath) << c.id.toString().toStdString();
    }

    const auto p = property(slider());
    EXPECT_EQ(p->min(), 0);
    EXPECT_EQ(p->max(), 100);
    EXPECT_EQ(p->ticks(), 0);
    EXPECT_EQ(p->increment(), 1);
    EXPECT_FALSE(p->snap());
    EXPECT_TRUE(p->round());
    EXPECT_EQ(p->units(), QStringLiteral(""));
    EXPECT_EQ(p->encode(), QStringLiteral(""));
    EXPECT_TRUE(p->enabled());
    EXPECT_EQ(p->selectIndex(), 0);

    // With no definition at all, the property has an empty key path and no value.
    const auto bare = QJProperty::propertyWithDictionary(std::nullopt, node);
    EXPECT_TRUE(bare->valueKeyPath().isEmpty());
    EXPECT_FALSE(bare->value().isValid());
}

// Each property shows its type's clear value while the node gets no "x" entry and the editor no
// record.
TEST_F(QJPropertyTest, ShowsClearValuesWithoutWritingThem)
{
    const struct
    {
        const char *type;
        QVariant shown;
    } cases[] = {
        {"checkbox", false},
        {"slider", 0},
        {"color", QColor::fromRgbF(0.75f, 0.75f, 0.75f)},
        {"input", QStringLiteral("")},
        {"link", QVariant::fromValue(RWLink::initWithHREF(QStringLiteral(""), false))},
        {"image", QVariant()},
    };
    for (const auto &c : cases) {
        const auto p = property({{QStringLiteral("id"), QStringLiteral("x")},
                                 {QStringLiteral("type"), QString::fromLatin1(c.type)}});
        EXPECT_TRUE(QJNodeFieldTable::valuesEqual(p->value(), c.shown)) << c.type;
        EXPECT_FALSE(node->custom().contains(QStringLiteral("x"))) << c.type;
    }
    EXPECT_TRUE(editor->records.isEmpty());
}

// 150 is clamped to the maximum 100 before it is written, so observers of the node hear only 100
// and then 0, never 150 or -5.5. Each set makes one record, whose before is the prior 50.
TEST_F(QJPropertyTest, ClampsBeforeTheNodeSeesTheValueAndRecordsOnce)
{
    node->setValueForKeyPath(50, QStringLiteral("custom.size"));
    const auto p = property(slider());
    watchNode(QStringLiteral("custom.size"));
    QVariantList announced;
    QObject::connect(p.get(), &QJProperty::valueChanged, [&](const QVariant &v) { announced << v; });

    p->setValue(150);
    EXPECT_EQ(node->valueForKeyPath(QStringLiteral("custom.size")), QVariant(100));
    EXPECT_EQ(p->value(), QVariant(100));
    ASSERT_EQ(editor->records.size(), 1);
    EXPECT_EQ(editor->records.first().keyPath, QStringLiteral("custom.size"));
    EXPECT_EQ(editor->records.first().title, QStringLiteral("Width Change"));
    EXPECT_EQ(editor->records.first().before, QVariant(50));

    p->setValue(-5.5);
    EXPECT_EQ(node->valueForKeyPath(QStringLiteral("custom.size")), QVariant(0));
    EXPECT_EQ(nodeValues, (QVariantList{100, 0}));
    EXPECT_EQ(editor->records.size(), 2);

    // The limit is announced again on the next pass, for a control whose
    // typing ended; the node and the undo stack are left alone.
    announced.clear();
    clock->runMainQueue();
    EXPECT_EQ(announced, (QVariantList{0}));
    EXPECT_EQ(nodeValues.size(), 2);
    EXPECT_EQ(editor->records.size(), 2);

    // Inside the limits, and an equal value set again.
    p->setValue(12.5);
    // The repeated 12.5 changes nothing, so the record count rises from 2 to only 3.
    p->setValue(12.5);
    EXPECT_EQ(node->valueForKeyPath(QStringLiteral("custom.size")), QVariant(12.5));
    EXPECT_EQ(editor->records.size(), 3);
}

// Between beginEditing and endEditing, three sets make one record. Its before is invalid because
// the node had no size yet.
TEST_F(QJPropertyTest, ADragIsOneEdit)
{
    const auto p = property(slider());
    p->beginEditing();
    for (int v : {10, 20, 30})
        p->setValue(v);
    p->endEditing();
    EXPECT_EQ(node->valueForKeyPath(QStringLiteral("custom.size")), QVariant(30));
    ASSERT_EQ(editor->records.size(), 1);
    EXPECT_FALSE(editor->records.first().before.isValid());
    p->setValue(40);
    EXPECT_EQ(editor->records.size(), 2);
}

// Setting no value on a checkbox writes nothing at once; its clear value false is written on the
// next pass, with one record.
TEST_F(QJPropertyTest, NoneQueuesTheClearValueOrPassesThrough)
{
    node->setValueForKeyPath(true, QStringLiteral("custom.box"));
    const auto box = property({{QStringLiteral("id"), QStringLiteral("box")},
                               {QStringLiteral("type"), QStringLiteral("checkbox")}});
    box->setValue(QVariant());
    EXPECT_EQ(box->value(), QVariant(true));
    EXPECT_EQ(node->valueForKeyPath(QStringLiteral("custom.box")), QVariant(true));
    clock->runMainQueue();
    EXPECT_EQ(box->value(), QVariant(false));
    EXPECT_EQ(node->valueForKeyPath(QStringLiteral("custom.box")), QVariant(false));
    EXPECT_EQ(editor->records.size(), 1);

    const QUrl picture(QStringLiteral("pic.png"));
    node->setValueForKeyPath(picture, QStringLiteral("custom.pic"));
    const auto image = property({{QStringLiteral("id"), QStringLiteral("pic")},
                                 {QStringLiteral("type"), QStringLiteral("image")}});
    // An image has no clear value, so nothing is queued: the node keeps its picture while the
    // property shows no value, and no record is added.
    image->setValue(QVariant());
    clock->runMainQueue();
    EXPECT_FALSE(image->value().isValid());
    EXPECT_EQ(node->valueForKeyPath(QStringLiteral("custom.pic")), QVariant(picture));
    EXPECT_EQ(editor->records.size(), 1);
}

TEST_F(QJPropertyTest, ANewPictureDropsTheBitmapsOfItsIdAndOfWhatDerivesFromIt)
{
    // The "thumb" transform takes its picture from "pic", so a new "pic" must drop the bitmaps
    // cached under both ids.
    node->setCustomItems({QVariantMap{{QStringLiteral("id"), QStringLiteral("thumb")},
                                      {QStringLiteral("type"), QStringLiteral("imageTransform")},
                                      {QStringLiteral("imageID"), QStringLiteral("pic")}}});
    for (const char *key : {"pic", "thumb", "custom.pic", "other"})
        node->setCachedBitmap(QJBitmap{QImage(1, 1, QImage::Format_RGB32), QString()}, QString::fromLatin1(key));
    const auto image = property({{QStringLiteral("id"), QStringLiteral("pic")},
                                 {QStringLiteral("type"), QStringLiteral("image")}});
    image->setValue(QUrl(QStringLiteral("new.png")));
    // Caches under the key path "custom.pic" and under an unrelated key are kept.
    EXPECT_EQ(node->imageCaches().keys(), (QStringList{QStringLiteral("custom.pic"), QStringLiteral("other")}));
}

TEST_F(QJPropertyTest, SelectIndexesBelowAtAndPastTheCount)
{
    QVariantList items;
    for (const char *value : {"a", "b", "c"})
        items << QVariantMap{{QStringLiteral("title"), QString::fromLatin1(value).toUpper()},
                             {QStringLiteral("value"), QString::fromLatin1(value)}};
    // The node holds "c", the third value, so the index starts at 2.
    node->setValueForKeyPath(QStringLiteral("c"), QStringLiteral("custom.pick"));
    const auto p = property({{QStringLiteral("id"), QStringLiteral("pick")},
                             {QStringLiteral("type"), QStringLiteral("select")},
                             {QStringLiteral("items"), items}});
    EXPECT_EQ(p->selectIndex(), 2);
    EXPECT_EQ(p->selectItems(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));

    p->setSelectIndex(1);
    EXPECT_EQ(node->valueForKeyPath(QStringLiteral("custom.pick")), QVariant(QStringLiteral("b")));
    // An index equal to the item count writes the index itself as an int. 4 and -1 are ignored,
    // and the index reads -1 because 3 is not a listed value.
    p->setSelectIndex(3);
    EXPECT_EQ(node->valueForKeyPath(QStringLiteral("custom.pick")), QVariant(3));
    EXPECT_EQ(node->valueForKeyPath(QStringLiteral("custom.pick")).typeId(), QMetaType::Int);
    p->setSelectIndex(4);
    p->setSelectIndex(-1);
    EXPECT_EQ(node->valueForKeyPath(QStringLiteral("custom.pick")), QVariant(3));
    EXPECT_EQ(p->selectIndex(), -1);
    EXPECT_EQ(editor->records.size(), 2);

    // An undo back to a listed value moves the index with it.
    node->setValueForKeyPath(QStringLiteral("a"), QStringLiteral("custom.pick"));
    EXPECT_EQ(p->selectIndex(), 0);
}

// The property follows the node's "custom.show" against the condition value true.
TEST_F(QJPropertyTest, EnableConditionFollowsTheNodeAndAsksForOneRelayout)
{
    node->setValueForKeyPath(true, QStringLiteral("custom.show"));
    const QVariantMap definition{{QStringLiteral("id"), QStringLiteral("size")},
                                 {QStringLiteral("type"), QStringLiteral("slider")},
                                 {QStringLiteral("enable"), QVariantMap{{QStringLiteral("id"), QStringLiteral("show")},
                                                                        {QStringLiteral("value"), true}}}};
    const auto p = property(definition);
    EXPECT_TRUE(p->enabled());
    EXPECT_EQ(p->enableUid(), QStringLiteral("custom.show"));
    QList<bool> heard;
    QObject::connect(p.get(), &QJProperty::enabledChanged, [&](bool on) { heard << on; });

    node->setValueForKeyPath(false, QStringLiteral("custom.show"));
    // Going from false to 0 keeps the row off, so only one enabledChanged and one relayout follow.
    node->setValueForKeyPath(0, QStringLiteral("custom.show")); // still off
    EXPECT_FALSE(p->enabled());
    EXPECT_EQ(heard, (QList<bool>{false}));
    EXPECT_EQ(page->relayouts, 1);
    node->setValueForKeyPath(true, QStringLiteral("custom.show"));
    EXPECT_TRUE(p->enabled());
    EXPECT_EQ(page->relayouts, 2);

    // A node without a value never satisfies a condition, not even an absent value.
    QVariantMap noValue = definition;
    // The condition has no value, and the node has no "missing" entry; the row is still off.
    noValue[QStringLiteral("enable")] = QVariantMap{{QStringLiteral("id"), QStringLiteral("missing")}};
    EXPECT_FALSE(property(noValue)->enabled());
}

// An internal link shows its title and "Internal Link: " plus the title. An external link shows
// its href for both texts. A file URL gives a file name, a path and an image URL mapped through
// the page, and plain text gives empty texts.
TEST_F(QJPropertyTest, DerivedTextsByValueKind)
{
    RWLink internal = RWLink::initWithHREF(QStringLiteral("page-3"), true);
    internal.setTitle(QStringLiteral("About"));
    RWLink external = RWLink::initWithHREF(QStringLiteral("https://example.org/"), false);
    const struct
    {
        const char *name;
        QVariant value;
        QString fileName, filePath;
        QVariant linkName;
        QString linkURL;
        QUrl imageURL;
    } cases[] = {
        {"internal link", QVariant::fromValue(internal), "", "", QStringLiteral("About"), "Internal Link: About", {}},
        {"external link", QVariant::fromValue(external), "", "", QStringLiteral("https://example.org/"),
         "https://example.org/", {}},
        {"file URL", QUrl::fromLocalFile(QStringLiteral("/pics/a b.png")), "a b.png", "/pics/a b.png",
         QStringLiteral(""), "", QUrl::fromLocalFile(QStringLiteral("/store//pics/a b.png"))},
        {"text", QStringLiteral("words"), "", "", QStringLiteral(""), "", {}},
    };
    for (const auto &c : cases) {
        node->setValueForKeyPath(c.value, QStringLiteral("custom.v"));
        const auto p = property({{QStringLiteral("id"), QStringLiteral("v")},
                                 {QStringLiteral("type"), QStringLiteral("info")}});
        EXPECT_EQ(p->fileName(), c.fileName) << c.name;
        EXPECT_EQ(p->filePath(), c.filePath) << c.name;
        EXPECT_EQ(p->linkName(), c.linkName) << c.name;
        EXPECT_EQ(p->linkURL(), c.linkURL) << c.name;
        EXPECT_EQ(p->imageURL(), c.imageURL) << c.name;
        // imageFileName is valid only in the case that yields an image URL.
        EXPECT_EQ(p->imageFileName().isValid(), !c.imageURL.isEmpty()) << c.name;
    }
}

TEST_F(QJPropertyTest, AChangeFromElsewhereUpdatesTheRowWithoutARecord)
{
    // The node starts at 20 so the undo below has a known value to restore.
    node->setValueForKeyPath(20, QStringLiteral("custom.size"));
    const auto p = property(slider());
    int derived = 0;
    QObject::connect(p.get(), &QJProperty::derivedValuesChanged, [&] { ++derived; });
    p->setValue(30);
    ASSERT_EQ(editor->records.size(), 1);

    // What an undo does: the node gets its old value back.
    node->setValueForKeyPath(editor->records.first().before, QStringLiteral("custom.size"));
    EXPECT_EQ(p->value(), QVariant(20));
    EXPECT_EQ(derived, 2);
    // A value cleared elsewhere shows the clear value again, and writes nothing.
    node->setValueForKeyPath(QUrl(), QStringLiteral("custom.size"));
    EXPECT_EQ(p->value(), QVariant(0));
    clock->runMainQueue();
    EXPECT_FALSE(node->valueForKeyPath(QStringLiteral("custom.size")).isValid());
    EXPECT_EQ(editor->records.size(), 1);
}

TEST_F(QJPropertyTest, LateWorkFindsItsNodeOrPropertyGone)
{
    const QVariantMap checkbox{{QStringLiteral("id"), QStringLiteral("box")},
                               {QStringLiteral("type"), QStringLiteral("checkbox")}};
    // Two deferred items are made: the checkbox's queued clear value and the clamp's repeated
    // announcement after 500 is cut to 100.
    auto p = property(checkbox);
    auto clamped = property(slider());
    p->setValue(QVariant());
    clamped->setValue(500);
    // With the node gone before the pass, both items still run. The property then has no value and
    // ignores a new set, and only the clamp's record remains.
    node.reset();
    EXPECT_EQ(clock->runMainQueue(), 2);
    EXPECT_FALSE(p->value().isValid());
    p->setValue(true);
    EXPECT_FALSE(p->value().isValid());
    EXPECT_EQ(editor->records.size(), 1);

    node = QJNode::make<HookNode>();
    node->setPlugin(page);
    p = property(checkbox);
    p->setValue(QVariant());
    // The property is dropped before its queued clear value runs, so nothing is written to the new
    // node.
    p.reset();
    clock->runMainQueue();
    EXPECT_FALSE(node->valueForKeyPath(QStringLiteral("custom.box")).isValid());
}

} // namespace
