#pragma once

#include "editor/controllers/QJPopoverController.h"

// The templates library's popover controller.
class QJTemplatesPopoverController : public QJPopoverController
{
public:
    QString libType() const override { return QStringLiteral("template"); }
};
