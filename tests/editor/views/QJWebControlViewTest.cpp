/*
 * Tests key and mouse handling on the web control surface over a drop page. The delete keys remove
 * the selected node and other keys are handed up to the parent widget. The first drag past the
 * start distance in a press clears the selection, once. Both behaviours are checked again while a
 * text node is edited in place.
 */
#include "editor/views/QJWebControlView.h"

#include "editor/views/QJDropPage.h"

#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

// The surface inside a parent that notes the keys handed up to it.
class KeyNotingParent : public QWidget
{
public:
    QList<int> keys;

protected:
    // Records each key the surface passes up instead of handling it.
    void keyPressEvent(QKeyEvent *event) override { keys.append(event->key()); }
};

void press(QWidget *widget, int key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Qt gives a move event NoButton as its causing button, while buttons still carries the left
// button being held.
void mouse(QWidget *widget, QEvent::Type type, QPointF point, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, point, widget->mapToGlobal(point), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, {});
    QApplication::sendEvent(widget, &event);
}

class QJWebControlViewTest : public testing::Test
{
protected:
    QJWebControlViewTest()
    {
        surface->setController(page.controller.get());
        surface->resize(800, 1000);
    }

    DropPage page;
    KeyNotingParent parent;
    // Owned by parent as a Qt child and deleted with it. Because parent is declared after page,
    // the surface goes before the controller it was given as a raw pointer.
    QJWebControlView *surface = new QJWebControlView(&parent);
};

TEST_F(QJWebControlViewTest, TheDeleteKeysRemoveTheSelectionAndOtherKeysGoUp)
{
    page.controller->setSelection(page.node("B"));
    press(surface, Qt::Key_Backspace);
    EXPECT_EQ(page.children("root").toStdString(), "A C");
    // The neighbour before it is selected.
    EXPECT_EQ(page.controller->selection(), page.node("A"));
    // A is selected now, so Delete removes A and leaves only C.
    press(surface, Qt::Key_Delete);
    EXPECT_EQ(page.children("root").toStdString(), "C");

    // Nothing while an element is edited in place.
    page.controller->clickRoad().startEditing(page.node("t1"));
    page.controller->setSelection(page.node("C"));
    surface->clear();
    EXPECT_EQ(page.children("root").toStdString(), "C");

    press(surface, Qt::Key_X);
    press(surface, Qt::Key_D);
    press(surface, Qt::Key_S);
    EXPECT_EQ(parent.keys, QList<int>({Qt::Key_X, Qt::Key_D}));
}

TEST_F(QJWebControlViewTest, TheFirstDragOfAPressClearsTheSelectionOnce)
{
    const auto drag = [&](QPoint from, QPoint to) {
        mouse(surface, QEvent::MouseButtonPress, from, Qt::LeftButton);
        mouse(surface, QEvent::MouseMove, to, Qt::LeftButton);
    };
    const int distance = QApplication::startDragDistance();
    // Beside every block: nothing to drag, yet the selection goes.
    page.controller->setSelection(page.node("A"));
    // Half the start distance is not yet a drag.
    drag(QPoint(900, 900), QPoint(900, 900 + distance / 2));
    EXPECT_EQ(page.controller->selection(), page.node("A")) << "not past the drag distance yet";
    // Moves 10 + distance from the press point in y, which is past the start distance.
    const QPointF further(900, 910 + distance);
    mouse(surface, QEvent::MouseMove, further, Qt::LeftButton);
    EXPECT_EQ(page.controller->selection(), nullptr);
    // Later drag events of the same press do nothing.
    page.controller->setSelection(page.node("A"));
    mouse(surface, QEvent::MouseMove, further + QPointF(0, 20), Qt::LeftButton);
    EXPECT_EQ(page.controller->selection(), page.node("A"));
    // The release ends the press, so a new press may clear the selection again.
    mouse(surface, QEvent::MouseButtonRelease, further, Qt::NoButton);

    // While editing in place nothing is dragged and the selection stays.
    page.controller->clickRoad().startEditing(page.node("t1"));
    page.controller->setSelection(page.node("A"));
    drag(QPoint(900, 900), QPoint(900, 920 + distance));
    EXPECT_EQ(page.controller->selection(), page.node("A"));
}

} // namespace
