#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// The band above the inspector's rows: a gradient with two lines at each
// edge, blue while the node is edited in place and grey otherwise, and the
// title centred in white ("Editing" or "Page" when there is none).
class QJInfoHeaderView : public QWidget
{
    Q_OBJECT

public:
    explicit QJInfoHeaderView(QWidget *parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    bool editing() const { return m_editing; }
    void setEditing(bool editing);
    // The text drawn: the title, else "Editing" or "Page".
    QString shownTitle() const;

    // The colours of the state: the gradient's three stops from the top, then
    // the top outline, bottom outline, top edge and bottom edge.
    struct Palette
    {
        QColor stops[3];
        QColor topOutline, bottomOutline, topEdge, bottomEdge;
    };
    static const Palette &palette(bool editing);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    bool m_editing = false;
};
