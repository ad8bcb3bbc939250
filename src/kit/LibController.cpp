#include "kit/LibController.h"

QString LibController::libPath()
{
    return QString();
}
