#pragma once

#include "editor/flexlist/QJView.h"

// The view that holds one group's item views.
class QJPackView : public QJView
{
    Q_OBJECT

public:
    using QJView::QJView;
};
