/*
 * Stands in for the web preview: each call from the controller is stored in a public list or
 * counter, and the document's state is read from fields the test sets, so a test can drive the
 * controller and then inspect what it was asked to do.
 */
#pragma once

#include "editor/controllers/QJMainViewController.h"
#include "editor/views/QJLayoutMirror.h"
#include "editor/views/QJPreviewSurface.h"

#include <QStringList>
#include <QWidget>

// A preview that records what the controller asks of it, with a document whose
// scroll position and sizes the test sets.
class QJFakePreviewSurface : public QWidget, public QJPreviewSurface
{
public:
    explicit QJFakePreviewSurface(QWidget *parent = nullptr) : QWidget(parent) {}

    QWidget *widget() override { return this; }
    void setController(QJMainViewController *controller) override { this->controller = controller; }
    void loadDocument(const QString &html, const QUrl &baseUrl) override
    {
        loads.append(html);
        bases.append(baseUrl);
    }
    void runWrites(const QJsonArray &writes) override { batches.append(writes); }
    void redraw() override { ++redraws; }
    // Stays false until finishLoad, so the controller sees no document before a load has finished.
    bool hasDocument() const override { return documentShown; }
    QPointF scrollPosition() const override { return scroll; }
    void scrollTo(QPointF position) override { scroll = position; }
    QSizeF contentsSize() const override { return contents; }
    QSizeF viewportSize() const override { return viewport; }
    void placeOverlay() override { ++overlayPlacements; }
    QWidget *overlay() override { return overlayWidget; }
    const QJLayoutMirror *mirror() const override { return &layout; }

    // Finishes the last load as the web view would.
    void finishLoad()
    {
        // The document is marked shown between the two callbacks, so it counts as shown when the
        // finish callback runs and not before it.
        controller->webViewDidStartProvisionalLoad();
        documentShown = true;
        controller->webViewDidFinishLoad();
    }

    QJMainViewController *controller = nullptr;
    QWidget *overlayWidget = nullptr;
    QJLayoutMirror layout;
    QStringList loads;
    QList<QUrl> bases;
    QList<QJsonArray> batches;
    int redraws = 0;
    int overlayPlacements = 0;
    bool documentShown = false;
    QPointF scroll;
    // Contents and viewport start the same size, which leaves no room to scroll until a test
    // changes them.
    QSizeF contents{800, 600};
    QSizeF viewport{800, 600};
};
