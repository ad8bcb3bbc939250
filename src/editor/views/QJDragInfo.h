#pragma once

#include <QPointF>

class QJMainViewController;
class QMimeData;

// What the drop target reads from a drag: its data, where it is (a window
// point), whether its source allows exactly the copy operation, and, for a
// block dragged out of a page, the page editor it came from.
struct QJDragInfo
{
    const QMimeData *data = nullptr;
    QPointF windowPoint;
    // The source's possible actions are the copy action alone.
    bool copyOnly = false;
    // The controller of the editing surface the drag started on; none when
    // the source is no editing surface of this process.
    QJMainViewController *source = nullptr;
    // The source is the editing surface that receives the drag.
    bool fromSelf = false;
};
