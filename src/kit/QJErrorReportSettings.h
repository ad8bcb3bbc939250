#pragma once

#include <QString>

// Where and how a fatal-error report is sent. The defaults are the shipped
// behaviour: the address is the build setting QJ_ERROR_REPORT_URL (empty: no
// report is ever sent), https only with the system's certificate checks, and
// bounded waits, since the report blocks the main thread. Tests install their
// own; nothing is read from the environment.
struct QJErrorReportSettings
{
    QString address;
    // Plain http as well (tests with a local server); never other schemes.
    bool allowPlainHttp = false;
    // No byte for this long (connecting included) ends the request; the whole
    // exchange never takes longer than the overall limit.
    int connectTimeoutMs = 10000;
    int overallTimeoutMs = 30000;

    static QJErrorReportSettings defaults();
    static QJErrorReportSettings shared();
    static void setShared(const QJErrorReportSettings &settings);
};
