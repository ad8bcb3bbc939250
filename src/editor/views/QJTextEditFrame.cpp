#include "editor/views/QJTextEditFrame.h"

#include "editor/views/QJRoundRect.h"
#include "host/ui/RWTextView.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <QTextFrame>

namespace {

// The border's shadow: black at 0.25, one point down, blurred over 5 points.
constexpr qreal shadowAlpha = 0.25;
constexpr qreal shadowOffset = 1;
constexpr int shadowBlur = 5;

} // namespace

QJTextEditFrame::QJTextEditFrame(QWidget *parent) : QWidget(parent), m_textView(new RWTextView(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_textView->setFrameStyle(QFrame::NoFrame);
    QPalette palette = m_textView->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    m_textView->setPalette(palette);
    m_textView->setAutoFillBackground(true);
    // The text container sits 4 points below the top and above the bottom,
    // and textInset in from the sides, so that the text wraps in the width
    // of the element's content box as the page wraps it.
    QTextFrameFormat container = m_textView->document()->rootFrame()->frameFormat();
    container.setMargin(0);
    container.setTopMargin(4);
    container.setBottomMargin(4);
    container.setLeftMargin(textInset);
    container.setRightMargin(textInset);
    m_textView->document()->rootFrame()->setFrameFormat(container);
}

QColor QJTextEditFrame::borderLocalColor()
{
    return QColor(38, 128, 252);
}

QColor QJTextEditFrame::borderGlobalColor()
{
    return QColor(38, 180, 38);
}

void QJTextEditFrame::setGlobal(bool global)
{
    if (global == m_global)
        return;
    m_global = global;
    update();
}

void QJTextEditFrame::resizeEvent(QResizeEvent *)
{
    m_textView->setGeometry(rect().adjusted(textViewInset, textViewInset, -textViewInset, -textViewInset));
}

void QJTextEditFrame::paintEvent(QPaintEvent *)
{
    const QRectF frame = QRectF(rect()).adjusted(frameInset, frameInset, -frameInset, -frameInset);
    if (frame.isEmpty())
        return;
    const QPainterPath path = QJRoundRect::roundRect(frame, float(frameRadius)).toPainterPath(height());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, Qt::white);
    // The stroke alone is shadowed: wider, fainter strokes one point down
    // stand in for the blur.
    const QPainterPath shadow = path.translated(0, shadowOffset);
    for (int step = shadowBlur; step >= 1; --step) {
        QColor shade(0, 0, 0);
        shade.setAlphaF(float(shadowAlpha / shadowBlur));
        painter.strokePath(shadow, QPen(shade, 2 + step));
    }
    painter.strokePath(path, QPen(m_global ? borderGlobalColor() : borderLocalColor(), 2));
}
