#pragma once

#include "editor/views/QJBackgroundPalette.h"

#include <QWidget>

// A plain backdrop: the palette's gradient from the top edge down.
class QJPopoverBackBackgroundView : public QWidget
{
    Q_OBJECT

public:
    explicit QJPopoverBackBackgroundView(QWidget *parent = nullptr) : QWidget(parent) {}
    static const QJBackgroundPalette &palette();

protected:
    void paintEvent(QPaintEvent *event) override;
};
