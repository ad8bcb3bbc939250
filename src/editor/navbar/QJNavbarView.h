#pragma once

#include "editor/flexlist/QJView.h"

#include <QColor>
#include <QList>
#include <QRectF>

class QAbstractButton;
class QJGradient;

// The navigation bar above the page editor: the library buttons, the
// view-mode switch and the info button on a grey gradient, with the shaded
// separators of the side panels once it is wide enough to have them.
class QJNavbarView : public QJView
{
    Q_OBJECT

public:
    explicit QJNavbarView(QWidget *parent = nullptr);

    // Gives the buttons their pictures.
    void awakeFromNib(QAbstractButton *elementsButton, QAbstractButton *templatesButton,
                      QAbstractButton *mediaButton, QAbstractButton *infoButton);

    // The separators' shaded bands and their dark lines for a bar of this
    // size, y-up; none up to 815 wide.
    static QList<QRectF> separatorBands(qreal width, qreal height);
    static QList<QRectF> separatorLines(qreal width, qreal height);

    static QColor topOutlineColor();
    static QColor bottomOutlineColor();
    static QColor sideOutlineColor() { return bottomOutlineColor(); }
    static QColor topEdgeColor();
    static QColor bottomEdgeColor();
    static const QJGradient &bgGradient();
    static const QJGradient &sideGradient();

protected:
    void paintEvent(QPaintEvent *event) override;
};
