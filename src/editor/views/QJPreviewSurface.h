#pragma once

#include <QJsonArray>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QUrl>

class QJLayoutMirror;
class QJMainViewController;
class QWidget;

// The preview as the page editor controller drives it: the web view in the
// editor, a recording fake in tests. Main thread only.
class QJPreviewSurface
{
public:
    virtual ~QJPreviewSurface() = default;

    // The widget that shows the preview.
    virtual QWidget *widget() = 0;
    // The controller told of load starts and finishes (one finish per load).
    virtual void setController(QJMainViewController *controller) = 0;
    // Replaces the document; relative references resolve against the base.
    virtual void loadDocument(const QString &html, const QUrl &baseUrl) = 0;
    // Applies writes in order, as one call into the page. Each write is an
    // object {"op": …, "id": …, …} (QJPreviewWrites).
    virtual void runWrites(const QJsonArray &writes) = 0;
    // Repaints what the editor draws over the preview itself after an edit;
    // the page's own pixels are the engine's.
    virtual void redraw() = 0;

    // False before the first document is shown: there is nothing to scroll.
    virtual bool hasDocument() const = 0;
    virtual QPointF scrollPosition() const = 0;
    virtual void scrollTo(QPointF position) = 0;
    virtual QSizeF contentsSize() const = 0;
    virtual QSizeF viewportSize() const = 0;
    // Lays the editing overlay over the whole document after a load.
    virtual void placeOverlay() = 0;
    // The overlay that takes the mouse over the preview; none without one.
    virtual QWidget *overlay() = 0;
    // The preview's layout as its script last reported it.
    virtual const QJLayoutMirror *mirror() const = 0;
};
