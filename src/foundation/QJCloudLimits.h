#pragma once

#include <QtGlobal>

// What one read of the cloud client may cost. Addresses and redirect targets
// are http or https only, TLS is verified, and a status outside 200-299 is an
// error; these are the figures. Tests pass smaller ones.
struct QJCloudLimits
{
    // Redirects followed per read; each target's scheme is checked.
    int maxRedirects = 5;
    // Without any data for this long, the read fails.
    int transferTimeoutMs = 10'000;
    // The whole read, redirects included, fails after this long.
    int totalTimeoutMs = 30'000;
    // Body bytes after decompression.
    qint64 maxBytes = 10 * 1024 * 1024;

    // The figures above, unless the environment variable
    // CAIRNS_TEST_CLOUD_LIMITS gives others as "<redirects>,<no-data ms>,<total
    // ms>,<bytes>": tests of the program give small ones, so that a stalled
    // answer is over in a moment. A value that does not read as four positive
    // integers is ignored. The published page's runtime reads the same variable.
    static QJCloudLimits configured();
};
