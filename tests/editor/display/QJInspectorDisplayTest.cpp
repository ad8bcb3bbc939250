#include "QJDisplayPage.h"

#include "editor/controllers/QJPageWalks.h"
#include "editor/info/QJInfoController.h"
#include "editor/info/QJInfoHeaderView.h"
#include "editor/info/QJPropertiesController.h"
#include "editor/info/QJPropertyView.h"
#include "editor/info/QJPropertyViewController.h"
#include "editor/views/QJColorPanel.h"
#include "kit/QJSlice.h"
#include "nodes/QJNodeText.h"
#include "nodes/QJProperty.h"
#include "support/QJXTestInput.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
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
    QList<QJPropertyViewController *> rows() const { return m_info.rowControllers(); }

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
    // The well shows the colour as the page gets it, not a shaded button face.
    QWidget *well = colourRow->findChild<QPushButton *>(QStringLiteral("colorButton"));
    const QImage face = well->grab().toImage();
    const QColor centre = face.pixelColor(face.rect().center());
    EXPECT_EQ(centre.rgb(), red.rgb()) << "drawn as " << centre.name().toStdString();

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

// A click sent through the X server, as a person clicks, selects the block
// under the pointer, and the side panel then shows that block: its header
// names the block's type and its rows edit it.
TEST(QJInspectorDisplayTest, AClickSelectsTheBlockUnderThePointerAndTheSidePanelShowsIt)
{
    QJXTestInput input;
    ASSERT_TRUE(input.isAvailable()) << "the X server offers no test extension";
    QJDisplayPage shown(QJDisplayPage::samplePage(QStringLiteral("home")));
    shown.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(shown.window));
    shown.views->showSideView();
    ShownInspector inspector(shown);
    QJWebView &view = *shown.webView;
    QWidget *overlay = view.controlView();
    // The page's blocks that lie in sight, left of the side panel, each
    // clicked inside its edge (where none of its own blocks lies).
    const QRect inSight(overlay->mapFrom(&view, QPoint(0, 0)), QSize(view.width() / 2, view.height()));
    int clicked = 0;
    for (const auto &block : shown.root->_children()) {
        const auto element = view.layoutMirror().element(block->outerElementId());
        ASSERT_TRUE(element);
        const QPoint point = element->box.topLeft().toPoint() + QPoint(6, 6);
        if (!inSight.contains(point) || !block->slice())
            continue;
        SCOPED_TRACE(block->slice()->title().toStdString());
        ++clicked;
        input.click(overlay->mapToGlobal(point));
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown.controller->selection() == block; }, 10000))
            << "the click at " << point.x() << "," << point.y() << " selected no block or another";
        EXPECT_TRUE(QTest::qWaitFor([&] {
            const auto rows = inspector.rows();
            return inspector.header() && inspector.header()->isVisible()
                   && inspector.header()->shownTitle() == block->slice()->title() && !rows.empty()
                   && rows.front()->property()->node() == block;
        }, 10000)) << "the side panel reads " << (inspector.header() ? inspector.header()->shownTitle().toStdString() : "");
    }
    EXPECT_GE(clicked, 2);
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

// The panel's rows, shown in the side view for the sample home page's first
// panel.
class QJShownPanelInspector : public testing::Test
{
protected:
    void SetUp() override
    {
        panel = firstPanel(shown.root);
        ASSERT_NE(panel, nullptr);
        shown.controller->setSelection(panel);
        ASSERT_TRUE(inspector.inspect(panel));
        shown.views->showSideView();
        ASSERT_TRUE(QTest::qWaitFor([&] { return inspector.header()->isVisible(); }));
    }

    // Gives the panel a colour background and opens the colour panel from
    // the colour row's well.
    void openBackgroundColours(QPushButton **well = nullptr)
    {
        QJPropertyView *mode = inspector.row(QStringLiteral("default###backgroundMode"));
        ASSERT_NE(mode, nullptr);
        auto *modes = mode->findChild<QComboBox *>(QStringLiteral("popUp"));
        modes->setCurrentIndex(1);
        emit modes->activated(1);
        QJPropertyView *colourRow = inspector.row(QStringLiteral("default###backgroundColor"));
        ASSERT_NE(colourRow, nullptr);
        auto *button = colourRow->findChild<QPushButton *>(QStringLiteral("colorButton"));
        ASSERT_NE(button, nullptr);
        if (well)
            *well = button;
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(QJColorPanel::shared().dialog()));
    }

    QJDisplayPage shown{QJDisplayPage::samplePage(QStringLiteral("home"))};
    ShownInspector inspector{shown};
    std::shared_ptr<QJNode> panel;
};

// A typed number the row refuses (not a number) or holds within its limits
// says so: the allowed range shows beside the field until a value is taken
// as typed.
TEST_F(QJShownPanelInspector, ARefusedOrHeldNumberShowsTheAllowedRange)
{
    QJPropertyView *row = inspector.row(QStringLiteral("minHeight"));
    ASSERT_NE(row, nullptr);
    auto *field = row->findChild<QLineEdit *>(QStringLiteral("valueField"));
    auto *range = row->findChild<QLabel *>(QStringLiteral("rangeLabel"));
    ASSERT_NE(field, nullptr);
    ASSERT_NE(range, nullptr);
    const auto property = row->property();
    EXPECT_FALSE(range->isVisible());
    const QString limits = QStringLiteral("%1 to %2").arg(property->min()).arg(property->max());
    const struct
    {
        QString typed;
        bool rangeShown;
        QString kept;
    } cases[] = {
        {QString::number(property->max() + 1000), true, QString::number(property->max())},
        {QString::number(property->min() + 1), false, QString::number(property->min() + 1)},
        {QStringLiteral("tall"), true, QString::number(property->min() + 1)},
        {QString::number(property->min() - 1), true, QString::number(property->min())},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        field->setText(c.typed);
        emit field->editingFinished();
        EXPECT_EQ(field->text(), c.kept);
        EXPECT_EQ(range->isVisible(), c.rangeShown);
        EXPECT_EQ(range->text(), limits);
        if (c.rangeShown) {
            EXPECT_TRUE(row->rect().contains(QRect(range->mapTo(row, QPoint()), range->size())))
                << "the range lies outside its row";
            if (const QString keep = qEnvironmentVariable("CAIRNS_NUMBER_RANGE_SCREENSHOT"); !keep.isEmpty())
                row->grab().save(keep);
        }
    }
}

// A colour picked for the selected block shows in its well and in the page,
// where nothing but the engine repaints the block: the selection's frame
// still surrounds it after the edit, a scroll and a resize.
TEST_F(QJShownPanelInspector, AColourPickedShowsInTheWellAndTheFramedBlock)
{
    QPushButton *well = nullptr;
    ASSERT_NO_FATAL_FAILURE(openBackgroundColours(&well));
    QColorDialog *colours = QJColorPanel::shared().dialog();
    QJWebView &view = *shown.webView;
    const QString id = panel->outerElementId();
    const QString mezId = panel->mezElementId();
    const QColor red(210, 30, 40);
    colours->setCurrentColor(red);
    // The well shows the colour picked.
    const QImage swatch = well->grab().toImage();
    const QColor middle = swatch.pixelColor(swatch.rect().center());
    EXPECT_GT(middle.red(), middle.green() + 100) << middle.name().toStdString();
    colours->close();

    // The block shows the colour, inside the selection's frame, after the
    // edit, a scroll and a resize.
    const QColor blue(0, 120, 255);
    const auto framed = [&](const char *step) {
        SCOPED_TRACE(step);
        QImage shot;
        QRect box;
        const bool shows = QTest::qWaitFor([&] {
            const auto outer = view.layoutMirror().element(id);
            const auto mez = view.layoutMirror().element(mezId);
            if (!outer || !mez)
                return false;
            shot = shown.screenshot();
            const QPointF scroll = view.scrollPosition();
            box = mez->box.translated(-scroll).toAlignedRect();
            const QPoint left(box.left() + 1, box.center().y());
            const QPoint right(box.right() - 1, box.center().y());
            const QRect block = outer->box.translated(-scroll).toAlignedRect() & view.rect();
            const qreal ratio = shot.devicePixelRatio();
            return view.rect().contains(left) && view.rect().contains(right) && shareInColour(shot, block, red) > 0.3
                && QJDisplayPage::isColour(shot.pixel(left * ratio), blue)
                && QJDisplayPage::isColour(shot.pixel(right * ratio), blue);
        }, 10000);
        EXPECT_TRUE(shows) << "colour and frame not drawn at " << box.x() << "," << box.y();
        if (const QString keep = qEnvironmentVariable("CAIRNS_EDITED_FRAME_SCREENSHOTS"); !keep.isEmpty())
            shot.save(keep + QLatin1Char('-') + QLatin1String(step) + QStringLiteral(".png"));
    };
    framed("edit");
    view.scrollTo(QPointF(0, 40));
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.scrollPosition().y() > 20; }, 10000));
    framed("scroll");
    shown.window->resize(shown.window->size() - QSize(120, 60));
    framed("resize");
}

// The colour panel has a Done button of its own: without a window manager
// there is no close button on its frame.
TEST_F(QJShownPanelInspector, TheColourPanelClosesWithDone)
{
    ASSERT_NO_FATAL_FAILURE(openBackgroundColours());
    QColorDialog *panel = QJColorPanel::shared().dialog();
    auto *buttons = panel->findChild<QDialogButtonBox *>(QStringLiteral("colorPanelButtons"));
    ASSERT_NE(buttons, nullptr);
    ASSERT_EQ(buttons->buttons().size(), 1);
    QAbstractButton *done = buttons->buttons().first();
    EXPECT_EQ(done->text(), QStringLiteral("Done"));
    EXPECT_TRUE(done->isVisible());
    EXPECT_TRUE(panel->rect().contains(QRect(done->mapTo(panel, QPoint()), done->size())));
    if (const QString keep = qEnvironmentVariable("CAIRNS_COLOUR_PANEL_SCREENSHOT"); !keep.isEmpty())
        panel->grab().save(keep);
    QTest::mouseClick(done, Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(QJColorPanel::shared().owner(), nullptr) << "the row still hears the panel";
}

} // namespace
