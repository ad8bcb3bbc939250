#pragma once

#include "editor/views/QJBackgroundPalette.h"

#include <QWidget>

// A popover's title strip: rounded at the top, square at the bottom over a
// one-point rule.
class QJPopoverTopBackgroundView : public QWidget
{
    Q_OBJECT

public:
    explicit QJPopoverTopBackgroundView(QWidget *parent = nullptr) : QWidget(parent) {}
    static const QJBackgroundPalette &palette();

protected:
    void paintEvent(QPaintEvent *event) override;
};
