#pragma once

#include <compare>

// The version of the operating system the host runs on, as the host reports it.
class RMSystem
{
public:
    struct Version
    {
        int majorVersion = 0;
        int minorVersion = 0;
        int patchVersion = 0;
        friend auto operator<=>(const Version &, const Version &) = default;
    };

    static Version systemVersion();
};
