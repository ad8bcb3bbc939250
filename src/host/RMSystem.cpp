#include "host/RMSystem.h"

RMSystem::Version RMSystem::systemVersion()
{
    // The system only compares this against the oldest host system it once
    // supported, to choose a fallback for it. No such fallback applies on
    // Linux, so the answer is fixed at a version above every such threshold
    // and the ordinary paths run.
    return {10, 15, 0};
}
