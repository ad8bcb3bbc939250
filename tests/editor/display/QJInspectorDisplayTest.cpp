#include "QJDisplayPage.h"

#include "editor/controllers/QJPageWalks.h"
#include "editor/info/QJInfoController.h"
#include "editor/info/QJInfoHeaderView.h"
#include "editor/info/QJPropertiesController.h"
#include "editor/info/QJPropertyView.h"
#include "editor/info/QJPropertyViewController.h"
#include "editor/views/QJColorPanel.h"
#include "nodes/QJNodeText.h"
#include "nodes/QJProperty.h"

#include <QColorDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The inspector of a shown page, pointed at a node the way the editor does it.
class ShownInspector
{
public:
    explicit ShownInspector(QJDisplayPage &shown) : m_shown(shown), m_info(*shown.views->infoController()) {}

    // Shows the node's rows once the deferred rebuild ran: the rows then
    // edit that node.
    bool inspect(const std::shared_ptr<QJNode> &node)
    {
        m_shown.page->refreshInfo();
        return QTest::qWaitFor([&] {
            const auto rows = m_info.rowControllers();
            return !rows.empty() && rows.front()->property()->node() == node;
        });
    }

    QJPropertyView *row(const QString &uid) const
    {
        for (QJPropertyViewController *controller : m_info.rowControllers()) {
            if (controller->property()->uid() == uid)
                return controller->propertyView();
        }
        ADD_FAILURE() << "no row " << uid.toStdString();
        return nullptr;
    }

    QJInfoHeaderView *header() const { return m_info.headerView(); }

private:
    QJDisplayPage &m_shown;
    QJInfoController &m_info;
};

std::shared_ptr<QJNode> firstPanel(const std::shared_ptr<QJTopNode> &root)
{
    std::shared_ptr<QJNode> panel;
    QJPageWalks::makeAllChildrenPerformSelector(root, [&](QJNode &node) {
        if (!panel && node.sliceUid() == QLatin1String("org.example.cairns.panel"))
            panel = node.shared_from_this();
    });
    return panel;
}

// The share of the box's pixels in the colour.
double shareInColour(const QImage &shot, const QRect &box, const QColor &colour)
{
    const qreal ratio = shot.devicePixelRatio();
    int inColour = 0;
    int all = 0;
    for (int y = box.top(); y < box.bottom(); y += 2) {
        for (int x = box.left(); x < box.right(); x += 2) {
            const QRgb pixel = shot.pixel(QPoint(x, y) * ratio);
            ++all;
            if (qAbs(qRed(pixel) - colour.red()) < 8 && qAbs(qGreen(pixel) - colour.green()) < 8
                && qAbs(qBlue(pixel) - colour.blue()) < 8)
                ++inColour;
        }
    }
    return all ? double(inColour) / all : 0;
}

TEST(QJInspectorDisplayTest, RowsEditTheSelectedBlockAndThePreviewFollows)
{
    QJDisplayPage shown(QJDisplayPage::samplePage(QStringLiteral("home")));
    const auto panel = firstPanel(shown.root);
    ASSERT_NE(panel, nullptr);
    shown.controller->setSelection(panel);
    ShownInspector inspector(shown);
    ASSERT_TRUE(inspector.inspect(panel));
    EXPECT_EQ(inspector.header()->shownTitle(), QStringLiteral("Panel"));
    // The side view slides in with the rows.
    shown.views->showSideView();
    EXPECT_TRUE(QTest::qWaitFor([&] { return inspector.header()->isVisible(); }));
    const QString id = panel->outerElementId();

    // A colour background: the mode first, then the colour from the shared panel.
    QJPropertyView *mode = inspector.row(QStringLiteral("default###backgroundMode"));
    ASSERT_NE(mode, nullptr);
    auto *modes = mode->findChild<QComboBox *>(QStringLiteral("popUp"));
    ASSERT_NE(modes, nullptr);
    modes->setCurrentIndex(1);
    emit modes->activated(1);
    QJPropertyView *colourRow = inspector.row(QStringLiteral("default###backgroundColor"));
    ASSERT_NE(colourRow, nullptr);
    EXPECT_TRUE(colourRow->isEnabled());
    QTest::mouseClick(colourRow->findChild<QPushButton *>(QStringLiteral("colorButton")), Qt::LeftButton);
    const QColor red(210, 30, 40);
    QJColorPanel::shared().dialog()->setCurrentColor(red);
    QJColorPanel::shared().dialog()->close();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const auto element = shown.webView->layoutMirror().element(id);
        return element && shareInColour(shown.screenshot(), element->box.toAlignedRect(), red) > 0.5;
    }, 10000));

    // A larger least height: the box grows.
    QJPropertyView *height = inspector.row(QStringLiteral("minHeight"));
    ASSERT_NE(height, nullptr);
    auto *field = height->findChild<QLineEdit *>(QStringLiteral("valueField"));
    ASSERT_NE(field, nullptr);
    field->setText(QStringLiteral("320"));
    emit field->editingFinished();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const auto element = shown.webView->layoutMirror().element(id);
        return element && element->box.height() >= 320;
    }, 10000));

    // A title typed into the heading row.
    QJPropertyView *heading = inspector.row(QStringLiteral("heading"));
    ASSERT_NE(heading, nullptr);
    auto *text = heading->findChild<QLineEdit *>(QStringLiteral("textField"));
    ASSERT_NE(text, nullptr);
    text->setText(QStringLiteral("Typed in the inspector"));
    emit text->editingFinished();
    const QString script = QStringLiteral("document.getElementById(%1).innerText")
                               .arg(QString::fromUtf8(QJsonDocument(QJsonArray{id}).toJson(QJsonDocument::Compact))
                                        .mid(1)
                                        .chopped(1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.evaluate(script).toString().contains(QStringLiteral("Typed in")); },
                                10000));
}

TEST(QJInspectorDisplayTest, TheHeaderTurnsBlueWhileATextElementIsEdited)
{
    const auto root = QJDisplayPage::samplePage(QStringLiteral("home"));
    const auto text = QJNode::make<QJNodeText>();
    firstPanel(root)->addNode(text);
    QJDisplayPage shown(root);
    shown.controller->setSelection(firstPanel(root));
    ShownInspector inspector(shown);
    ASSERT_TRUE(inspector.inspect(firstPanel(root)));
    EXPECT_FALSE(inspector.header()->editing());

    shown.controller->setPick(text);
    shown.controller->clickRoad().startEditing(text);
    ASSERT_TRUE(shown.controller->clickRoad().editing());
    ASSERT_TRUE(inspector.inspect(text));
    ASSERT_TRUE(inspector.header()->editing());
    const QImage band = inspector.header()->grab().toImage();
    const QRgb top = band.pixel(band.width() / 2, 0);
    EXPECT_EQ(QColor(top), QColor(10, 90, 155));
}

} // namespace
