/*
 * Draws the navigation bar's chrome: a grey background gradient and one-pixel outline and edge
 * rows along the top and bottom. When the bar is wider than 815, it also draws two shaded
 * separator bands with dark lines at fixed distances from each side. The separator functions work
 * in y-up coordinates, and paintEvent flips every rectangle into Qt's y-down space. Colours come
 * from grey levels out of 255, and the gradients are built once and shared. awakeFromNib only
 * gives the buttons their icons from the framework resources.
 */
#include "editor/navbar/QJNavbarView.h"

#include "editor/views/QJGradient.h"
#include "kit/QJFrameworkResources.h"

#include <QAbstractButton>
#include <QPainter>

namespace {

constexpr qreal separatorThreshold = 815;

QColor grey(int level)
{
    // Turns a 0..255 level into the 0..1 white that the gradient helper takes.
    return QJGradient::white(level / 255.0);
}

void setButtonImage(QAbstractButton *button, const char *name)
{
    if (!button)
        return;
    const QString path = QJFrameworkResources::pathForResource(QLatin1String(name), QStringLiteral("png"));
    // A missing resource leaves the button's current icon as it was.
    if (!path.isNull())
        button->setIcon(QIcon(path));
}

} // namespace

QJNavbarView::QJNavbarView(QWidget *parent) : QJView(QRect(), parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void QJNavbarView::awakeFromNib(QAbstractButton *elementsButton, QAbstractButton *templatesButton,
                                QAbstractButton *mediaButton, QAbstractButton *infoButton)
{
    setButtonImage(elementsButton, "toolbarCairns");
    setButtonImage(templatesButton, "toolbarTemplates");
    setButtonImage(mediaButton, "toolbarMedia");
    setButtonImage(infoButton, "toolbarInfo");
}

QList<QRectF> QJNavbarView::separatorBands(qreal width, qreal height)
{
    if (width <= separatorThreshold)
        return {};
    // Each 3-wide band covers its 1-wide line's column and one column on either side; e.g. a width
    // of 1000 puts the right band at 709..712 and its line at 710.
    return {QRectF(width - 291, 0, 3, height), QRectF(289, 0, 3, height)};
}

QList<QRectF> QJNavbarView::separatorLines(qreal width, qreal height)
{
    if (width <= separatorThreshold)
        return {};
    return {QRectF(width - 290, 0, 1, height - 1), QRectF(290, 0, 1, height - 1)};
}

void QJNavbarView::paintEvent(QPaintEvent *)
{
    const qreal w = width();
    const qreal h = height();
    // y-up rectangles of the bar to Qt's.
    const auto flipped = [h](const QRectF &r) { return QRectF(r.x(), h - r.y() - r.height(), r.width(), r.height()); };
    QPainter painter(this);
    const QRectF bounds(0, 0, w, h);
    painter.fillRect(bounds, bgGradient().brushFor(bounds));
    for (const QRectF &band : separatorBands(w, h))
        painter.fillRect(flipped(band), sideGradient().brushFor(flipped(band)));
    // In y-up terms, y = h - 1 is the top row and y = 0 the bottom row; the edge rows lie just
    // inside them.
    painter.fillRect(flipped(QRectF(0, h - 1, w, 1)), topOutlineColor());
    painter.fillRect(flipped(QRectF(0, 0, w, 1)), bottomOutlineColor());
    painter.fillRect(flipped(QRectF(0, h - 2, w, 1)), topEdgeColor());
    painter.fillRect(flipped(QRectF(0, 1, w, 1)), bottomEdgeColor());
    // The separator lines are drawn last so they stay on top of the bands and the bottom rows they
    // cross.
    for (const QRectF &line : separatorLines(w, h))
        painter.fillRect(flipped(line), sideOutlineColor());
}

QColor QJNavbarView::topOutlineColor()
{
    return grey(48);
}

QColor QJNavbarView::bottomOutlineColor()
{
    return grey(0);
}

QColor QJNavbarView::topEdgeColor()
{
    return grey(90);
}

QColor QJNavbarView::bottomEdgeColor()
{
    return grey(45);
}

const QJGradient &QJNavbarView::bgGradient()
{
    // Built once on first use and shared by every bar.
    static const QJGradient gradient({{0, grey(70)}, {0.5, grey(54)}, {1, grey(30)}});
    return gradient;
}

const QJGradient &QJNavbarView::sideGradient()
{
    static const QJGradient gradient({{0, grey(80)}, {1, grey(44)}});
    return gradient;
}
