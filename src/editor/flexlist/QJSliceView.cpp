/*
 * Paints one library tile from its QJSliceLayout: the background, a centred icon, an optional
 * badge, a one-line title and a wrapped subtitle, all coloured by selection. Setters store their
 * value and ask for a repaint. A press selects the tile's item through the enclosing QJFlexView,
 * and a left-button move past the drag distance calls the controller's startDrag.
 */
#include "editor/flexlist/QJSliceView.h"

#include "editor/flexlist/QJFlexView.h"
#include "editor/flexlist/QJSliceViewController.h"
#include "foundation/QJLog.h"
#include "kit/QJFrameworkResources.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

namespace {

QFont tileFont()
{
    QFont font = QApplication::font();
    // A fixed pixel size, so the text matches the layout's pixel rectangles.
    font.setPixelSize(12);
    return font;
}

// The text wrapped to the rectangle's width, cut after the last line that
// fits, that line ending in an ellipsis when text was left over.
void drawWrapped(QPainter &painter, const QRect &rect, const QString &text)
{
    const QFontMetrics metrics(painter.font());
    QTextLayout layout(text, painter.font());
    layout.beginLayout();
    int y = 0;
    QList<QTextLine> lines;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(rect.width());
        // The first line is kept even if it is too tall, and later lines stop once one would pass
        // the bottom. With 14-high lines, a 30-high rectangle takes lines at y 0 and 14, then
        // stops at 28 + 14 > 30.
        if (y + metrics.height() > rect.height() && !lines.isEmpty())
            break;
        line.setPosition(QPointF(0, y));
        y += metrics.height();
        lines.append(line);
    }
    layout.endLayout();
    for (int i = 0; i < lines.size(); ++i) {
        const QTextLine &line = lines.at(i);
        const bool last = i == lines.size() - 1;
        const int end = line.textStart() + line.textLength();
        QString shown = text.mid(line.textStart(), line.textLength());
        // Only the last kept line is elided, and the elision runs over the rest of the text, so
        // the ellipsis marks what was cut.
        if (last && end < text.size())
            shown = metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, rect.width());
        painter.drawText(QRect(rect.x(), rect.y() + int(line.y()), rect.width(), metrics.height()),
                         Qt::AlignLeft | Qt::AlignTop, shown.trimmed());
    }
}

} // namespace

QJSliceView::QJSliceView(const QRect &frame, QWidget *parent) : QJView(frame, parent) {}

void QJSliceView::setSelected(bool selected)
{
    // Setting the same state again neither stores nor repaints.
    if (selected == m_selected)
        return;
    m_selected = selected;
    // Painted now, so a click shows at once.
    repaint();
}

void QJSliceView::setTitle(const QString &title)
{
    if (title != m_title) {
        m_title = title;
        // The title is painted, not a label: a screen reader reads it here.
        setAccessibleName(title);
        update();
    }
}

void QJSliceView::setSubtitle(const QString &subtitle)
{
    if (subtitle != m_subtitle) {
        m_subtitle = subtitle;
        update();
    }
}

void QJSliceView::setIcon(const QPixmap &icon)
{
    // No comparison here, so every pixmap set causes an update.
    m_icon = icon;
    update();
}

void QJSliceView::setBadgeShown(bool shown)
{
    if (shown != m_badgeShown) {
        m_badgeShown = shown;
        update();
    }
}

void QJSliceView::setSliceLayout(const QJSliceLayout &layout)
{
    m_layout = layout;
    update();
}

QColor QJSliceView::backgroundColor(bool selected)
{
    return selected ? QColor(100, 162, 220) : QColor::fromRgbF(0.9f, 0.9f, 0.9f);
}

QColor QJSliceView::titleColor(bool selected)
{
    return selected ? QColor(Qt::white) : QColor(Qt::black);
}

QColor QJSliceView::subtitleColor(bool selected)
{
    return selected ? QColor(Qt::white) : QColor::fromRgbF(0.25f, 0.25f, 0.25f);
}

const QImage &QJSliceView::exclaimationPointImage()
{
    // Loaded once on first use. A missing file logs once and keeps a null image for the process.
    static const QImage image = [] {
        const QString path =
            QJFrameworkResources::pathForResource(QStringLiteral("RedExclamation"), QStringLiteral("tif"));
        QImage loaded(path);
        if (loaded.isNull())
            QJLog::log("exclaimationPointImage", QStringLiteral("cannot read the badge picture RedExclamation.tif"));
        return loaded;
    }();
    return image;
}

void QJSliceView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect background = m_layout.background;
    painter.fillRect(background, backgroundColor(m_selected));
    // From here on each part is drawn relative to the background's corner.
    painter.translate(background.topLeft());

    const QRect iconRect = m_layout.icon;
    if (!m_icon.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSizeF logical = m_icon.deviceIndependentSize();
        // The pixmap's logical size is fitted into the icon rectangle and centred. A 100 x 50 icon
        // in a 50 x 50 rectangle draws at 50 x 25, 12 down.
        const QSize fitted = logical.scaled(QSizeF(iconRect.size()), Qt::KeepAspectRatio).toSize();
        const QRect target(iconRect.x() + (iconRect.width() - fitted.width()) / 2,
                           iconRect.y() + (iconRect.height() - fitted.height()) / 2, fitted.width(), fitted.height());
        painter.drawPixmap(target, m_icon);
    }
    if (m_badgeShown)
        painter.drawImage(QJSliceLayout::badge().translated(iconRect.topLeft()), exclaimationPointImage());

    painter.setFont(tileFont());
    if (m_layout.titleShown && !m_title.isEmpty()) {
        painter.setPen(titleColor(m_selected));
        const QRect rect = m_layout.title;
        const Qt::Alignment alignment =
            m_layout.titleAlignment == QJSliceLayout::TitleAlignment::Centre ? Qt::AlignHCenter : Qt::AlignLeft;
        // The title stays on one line, elided to its rectangle's width.
        painter.drawText(rect, alignment | Qt::AlignTop,
                         painter.fontMetrics().elidedText(m_title, Qt::ElideRight, rect.width()));
    }
    if (m_layout.subtitleShown && !m_subtitle.isEmpty()) {
        painter.setPen(subtitleColor(m_selected));
        drawWrapped(painter, m_layout.subtitle, m_subtitle);
    }
}

void QJSliceView::mousePressEvent(QMouseEvent *event)
{
    // Accepted, so the press does not pass on to parent widgets.
    event->accept();
    m_pressPoint = event->position().toPoint();
    auto *controller = dynamic_cast<QJSliceViewController *>(viewController());
    // Walks up to the nearest QJFlexView. Without a QJSliceViewController nothing is selected
    // through the list, though the tile still marks itself selected.
    for (QWidget *up = parentWidget(); up && controller; up = up->parentWidget()) {
        if (auto *list = qobject_cast<QJFlexView *>(up)) {
            list->selectFlexListItem(controller->representedObject());
            break;
        }
    }
    setSelected(true);
}

void QJSliceView::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // Moves shorter than the start-drag distance from the press point start nothing.
    if ((event->position().toPoint() - m_pressPoint).manhattanLength() < QApplication::startDragDistance())
        return;
    if (auto *controller = dynamic_cast<QJSliceViewController *>(viewController()))
        controller->startDrag();
}
