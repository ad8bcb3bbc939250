#include "kit/QJTestBundle.h"

#include "foundation/QJPropertyList.h"
#include "kit/QJFrameworkResources.h"
#include "kit/QJPropertyDefinition.h"
#include "nodes/QJNode.h"
#include "nodes/QJNodeFieldTable.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Points the framework resources at a folder for the life of the object.
class ResourceFolderScope
{
public:
    explicit ResourceFolderScope(const QString &folder)
        : m_saved(qgetenv("CAIRNS_RESOURCES"))
    {
        qputenv("CAIRNS_RESOURCES", folder.toUtf8());
    }
    ~ResourceFolderScope() { qputenv("CAIRNS_RESOURCES", m_saved); }

private:
    QByteArray m_saved;
};

TEST(QJBuiltInDefinitions, ResourceIsKeptOnceFoundAndLookedForAgainWhileMissing)
{
    QJTestBundle folder;
    ResourceFolderScope scope(folder.folder());
    const QString name = QStringLiteral("probeControls");
    EXPECT_TRUE(QJFrameworkResources::pathForResource(name, QStringLiteral("plist")).isNull());
    const QString path = folder.folder() + QLatin1String("/probeControls.plist");
    QJTestBundle::writeFile(path, "x");
    EXPECT_EQ(QJFrameworkResources::pathForResource(name, QStringLiteral("plist")), path);

    // Kept: found again at the same place even from another resource folder.
    QJTestBundle other;
    ResourceFolderScope moved(other.folder());
    EXPECT_EQ(QJFrameworkResources::pathForResource(name, QStringLiteral("plist")), path);
    EXPECT_TRUE(QJFrameworkResources::pathForResource(QStringLiteral("userCairnIcon@58"), QStringLiteral("png"),
                                                      QStringLiteral("Elsewhere"))
                    .isNull());
}

TEST(QJBuiltInDefinitions, EveryResourceReadsAsDefinitionsWithIdsTitlesAndRowTypes)
{
    for (const char *name : {"defaultControls", "defaultTextControls", "defaultImageControls", "defaultCloudControls"}) {
        SCOPED_TRACE(name);
        const QString path = QJFrameworkResources::pathForResource(QLatin1String(name), QStringLiteral("plist"));
        ASSERT_FALSE(path.isNull());
        const QVariant properties = QJPropertyList::readFile(path).toMap().value(QStringLiteral("properties"));
        ASSERT_EQ(properties.typeId(), QMetaType::QVariantList);
        ASSERT_FALSE(properties.toList().isEmpty());
        for (const QVariant &entry : properties.toList()) {
            const auto definition = QJPropertyDefinition::fromValue(entry);
            ASSERT_TRUE(definition);
            SCOPED_TRACE(definition->identifier().toStdString());
            EXPECT_FALSE(definition->identifier().isEmpty());
            EXPECT_FALSE(definition->title().isNull());
            EXPECT_TRUE(definition->hasInspectorRow());
            EXPECT_EQ(definition->groupKind(), QJPropertyDefinition::GroupKind::BuiltIn);
        }
    }
}

QJNodeFieldKind kindForRow(QJPropertyDefinition::Kind kind)
{
    switch (kind) {
    case QJPropertyDefinition::Kind::Checkbox:
        return QJNodeFieldKind::Bool;
    case QJPropertyDefinition::Kind::Color:
        return QJNodeFieldKind::Color;
    case QJPropertyDefinition::Kind::Image:
        return QJNodeFieldKind::URL;
    case QJPropertyDefinition::Kind::Input:
        return QJNodeFieldKind::String;
    case QJPropertyDefinition::Kind::Link:
        return QJNodeFieldKind::Link;
    default:
        return QJNodeFieldKind::Int;
    }
}

// Every row of the base definitions edits a settable field of the base node of
// its own kind, and every enable condition names one.
TEST(QJBuiltInDefinitions, BaseRowsEditSettableFieldsOfTheirKind)
{
    const auto node = QJNode::make<QJNode>();
    const QJNodeFieldTable &table = node->fieldTable();
    const QVariantList properties =
        QJNode::defaultControlsNamed(QStringLiteral("defaultControls")).value(QStringLiteral("properties")).toList();
    ASSERT_FALSE(properties.isEmpty());
    QSet<QString> edited;
    for (const QVariant &entry : properties) {
        const QJPropertyDefinition definition(entry.toMap());
        SCOPED_TRACE(definition.identifier().toStdString());
        ASSERT_TRUE(definition.identifier().startsWith(QLatin1String("default###")));
        const QJNodeField *field = table.field(definition.keyPath());
        ASSERT_TRUE(field);
        EXPECT_TRUE(field->isSettable());
        EXPECT_EQ(field->kind, kindForRow(definition.kind()));
        edited.insert(definition.keyPath());
        if (definition.hasEnableCondition()) {
            const QJNodeField *condition = table.field(definition.enableKeyPath());
            ASSERT_TRUE(condition) << definition.enableKeyPath().toStdString();
            EXPECT_TRUE(condition->isSettable());
            EXPECT_TRUE(QJNodeFieldTable::convert(condition->kind, definition.enableValue()).has_value());
        }
    }
    for (const char *field : {"widthMode", "width", "fixedWidth", "position", "backgroundMode", "backgroundColor",
                              "backgroundImage", "borderColor", "borderWidth", "borderRadius", "marginWidth",
                              "paddingWidth", "paddingAdvanced", "borderWidthLeft", "marginWidthRight"})
        EXPECT_TRUE(edited.contains(QLatin1String(field))) << field;
}

} // namespace
