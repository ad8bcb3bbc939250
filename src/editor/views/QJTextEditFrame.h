#pragma once

#include <QWidget>

class RWTextView;

// The in-place text editor's widget on the editing surface: a white rounded
// frame, its border blue for local content and green for global content,
// holding the text view inset by 10 on every side.
class QJTextEditFrame : public QWidget
{
    Q_OBJECT

public:
    explicit QJTextEditFrame(QWidget *parent = nullptr);

    RWTextView *textView() const { return m_textView; }
    void setGlobal(bool global);
    bool isGlobal() const { return m_global; }

    static QColor borderLocalColor();
    static QColor borderGlobalColor();
    // The frame's inset from the widget's bounds and its corner radius.
    static constexpr qreal frameInset = 5;
    static constexpr qreal frameRadius = 5;
    // The text view's inset from the widget's bounds.
    static constexpr int textViewInset = 10;
    // The text's inset from the text view's sides: the text view stands that
    // far out of the element's content box on either side.
    static constexpr int textInset = 5;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    RWTextView *m_textView;
    bool m_global = false;
};
