#pragma once

#include "editor/views/QJBackgroundPalette.h"

#include <QWidget>

// A popover's body: square at the top under a dark and a light rule, rounded
// at the bottom.
class QJPopoverBackgroundView : public QWidget
{
    Q_OBJECT

public:
    explicit QJPopoverBackgroundView(QWidget *parent = nullptr) : QWidget(parent) {}
    static const QJBackgroundPalette &palette();

protected:
    void paintEvent(QPaintEvent *event) override;
};
