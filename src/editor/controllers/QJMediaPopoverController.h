#pragma once

#include "editor/controllers/QJPopoverController.h"

// The media library's popover controller.
class QJMediaPopoverController : public QJPopoverController
{
public:
    QString libType() const override { return QStringLiteral("media"); }
};
