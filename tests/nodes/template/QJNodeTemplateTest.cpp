/*
 * Tests a node's handling of conditionals and tokens through its public template calls. A fake
 * page plugin supplies only an id and optional export parameters, which decide the edit, preview
 * or publish branch. A second test checks values, definition-driven encoding, nested tokens and
 * expressions, and how definitions are updated.
 */
#include "nodes/QJNode.h"
#include "nodes/QJPagePlugin.h"

#include <QColor>

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// Has no controller or document; only the export parameters change from case to case.
class FakePage : public QJPagePlugin
{
public:
    std::optional<QVariantMap> parameters;

    QString pageID() const override { return u"7"_s; }
    std::optional<QVariantMap> exportParams() const override { return parameters; }
    std::shared_ptr<QJPreviewEditor> nodeController() const override { return nullptr; }
    bool hasDocument() const override { return false; }
};

} // namespace

TEST(QJNodeTemplate, ModeMatrixFollowsTheExportParameters)
{
    const QString input = u"%[if edit]%E%[endif]%%[if preview]%V%[endif]%%[if publish]%P%[endif]%"_s;
    struct Case {
        const char *what;
        std::optional<QVariantMap> parameters;
        bool forPublish;
        QString output;
    };
    // Not publishing picks the edit branch. Publishing picks preview only when the mode is the
    // text "preview"; a non-text mode, another mode, or no parameters at all all pick publish.
    const Case cases[] = {
        {"editing, preview export", QVariantMap{{u"mode"_s, u"preview"_s}}, false, u"E"_s},
        {"preview export", QVariantMap{{u"mode"_s, u"preview"_s}}, true, u"V"_s},
        {"another mode", QVariantMap{{u"mode"_s, u"publish"_s}}, true, u"P"_s},
        {"a mode that is no text", QVariantMap{{u"mode"_s, 1}}, true, u"P"_s},
        {"no export parameters", std::nullopt, true, u"P"_s},
    };
    for (const Case &c : cases) {
        auto page = std::make_shared<FakePage>();
        page->parameters = c.parameters;
        auto node = QJNode::make();
        node->setPlugin(page);
        QString text = input;
        node->replaceConditionalsIn(text, c.forPublish);
        EXPECT_EQ(text.toStdString(), c.output.toStdString()) << c.what;
    }
    // A node without a page publishes.
    auto node = QJNode::make();
    QString text = input;
    node->replaceConditionalsIn(text, true);
    EXPECT_EQ(text.toStdString(), "P");
}

TEST(QJNodeTemplate, TokensTakeTheNodesValuesAndDefinitions)
{
    auto node = QJNode::make();
    node->setCustom({{u"title"_s, u"<T>"_s}, {u"count"_s, 4}, {u"c"_s, QColor(200, 100, 50)},
                     {u"nested"_s, u"%id=count%"_s}});
    node->setCustomItems({u"not a definition"_s, QVariantMap{{u"id"_s, u"title"_s}, {u"encode"_s, u"HTML"_s}}});
    QString text = u"%id=title% %id=c+100% [%id=nested%] %[if %( %id=count% > 3 )%]%many%[endif]%"_s;
    node->replaceSmartInfoUntilDone(text, true, QString());
    node->replaceConditionalsIn(text, true);
    // Traced: the title's definition sets HTML encoding, which gives "&lt;T&gt;". Each channel of
    // (200, 100, 50) plus 100 is clamped to 255, which gives ff, c8 and 96. The nested token
    // becomes 4 on a later pass, and 4 > 3 keeps "many".
    EXPECT_EQ(text.toStdString(), "&lt;T&gt; #ffc896 [4] many");

    node->setCustomItem(u"title"_s, u"php"_s, u"encode"_s);
    EXPECT_EQ(node->customItem(u"title"_s, u"encode"_s), QVariant(u"php"_s));
    // No definition has the id "missing". The count staying at two shows that setting an item on
    // an unknown id adds no definition.
    node->setCustomItem(u"missing"_s, u"php"_s, u"encode"_s);
    EXPECT_EQ(node->customItems().size(), 2);
}
