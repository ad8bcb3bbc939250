#pragma once

#include <QMimeData>
#include <QPointer>

class QJWebControlView;

// The data of a block dragged out of a page. It names the editing surface it
// came from: a drop in this process receives this very object, so the target
// knows the source page even where the platform reports no drag source.
class QJNodeDragData : public QMimeData
{
    Q_OBJECT

public:
    explicit QJNodeDragData(QJWebControlView *source) : m_source(source) {}

    QJWebControlView *source() const { return m_source; }

private:
    QPointer<QJWebControlView> m_source;
};
