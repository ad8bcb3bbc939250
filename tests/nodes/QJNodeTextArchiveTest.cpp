#include "QJStoredNodeKeys.h"

#include "foundation/QJStyledText.h"
#include "nodes/QJNodeText.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

namespace {

// The class name of the object stored under a key of the archived node.
QString storedClassOf(const QByteArray &archive, const char *key)
{
    plist_t plist = nullptr;
    plist_from_bin(archive.constData(), uint32_t(archive.size()), &plist);
    if (!plist)
        return {};
    plist_t objects = plist_dict_get_item(plist, "$objects");
    const auto entry = [&](plist_t uidNode) {
        uint64_t uid = 0;
        plist_get_uid_val(uidNode, &uid);
        return plist_array_get_item(objects, uint32_t(uid));
    };
    plist_t node = entry(plist_dict_get_item(plist_dict_get_item(plist, "$top"), "node"));
    plist_t reference = plist_dict_get_item(node, key);
    uint64_t uid = 0;
    plist_get_uid_val(reference, &uid);
    plist_t value = entry(reference);
    QString name;
    if (uid == 0) {
        name = QStringLiteral("none");
    } else if (plist_get_node_type(value) == PLIST_DICT) {
        char *text = nullptr;
        plist_get_string_val(plist_dict_get_item(entry(plist_dict_get_item(value, "$class")), "$classname"), &text);
        name = QString::fromUtf8(text);
        free(text);
    } else if (plist_get_node_type(value) == PLIST_STRING) {
        name = QStringLiteral("a plain string");
    }
    plist_free(plist);
    return name;
}

} // namespace

// A block's default text is held as a plain string; it is stored as styled
// text without attributes, in the text key's usual place, and reads back the same.
TEST(QJNodeTextArchive, PlainTextIsStoredAsStyledText)
{
    auto node = QJNode::make<QJNodeText>();
    node->setAttributedText(QVariant(QStringLiteral("Default text")));
    const QByteArray data = QJNode::archivedDataWithNode(node);

    EXPECT_EQ(storedClassOf(data, "text"), QStringLiteral("NSAttributedString"));
    const QStringList keys = storedNodeKeys(data);
    EXPECT_EQ(keys.indexOf(QStringLiteral("text")), keys.indexOf(QStringLiteral("customItems")) + 1);
    const auto back = std::dynamic_pointer_cast<QJNodeText>(QJNode::nodeWithArchivedData(data));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->styledText(), QJStyledText(QStringLiteral("Default text")));

    // No text stays none.
    auto empty = QJNode::make<QJNodeText>();
    empty->setAttributedText(QVariant(QString()));
    EXPECT_EQ(storedClassOf(QJNode::archivedDataWithNode(empty), "text"), QStringLiteral("none"));
}
