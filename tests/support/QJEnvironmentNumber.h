#pragma once

#include <QtGlobal>

// A number the person running a test may set in the environment (how many
// random cases a differential test tries), or the fallback when it is unset
// or no number.
inline int environmentNumber(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}
