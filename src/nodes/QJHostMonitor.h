#pragma once

// Tells whether a host can be reached now. Any thread; never blocks.
class QJHostMonitor
{
public:
    virtual ~QJHostMonitor() = default;
    virtual bool reachable() = 0;
};
