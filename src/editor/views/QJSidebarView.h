#pragma once

#include "editor/views/QJBackgroundPalette.h"

#include <QWidget>

// The dark side panel beside the editor area, shaded along its left edge.
// What it shows goes into its layout.
class QJSidebarView : public QWidget
{
    Q_OBJECT

public:
    explicit QJSidebarView(QWidget *parent = nullptr);
    static const QJBackgroundPalette &palette();
    static const QJGradient &sideGradient();

protected:
    void paintEvent(QPaintEvent *event) override;
};
