#pragma once

// The framework's exported entry points: the only calls the loader (the `cairns`
// host program) makes into the framework. Each is a plain C function so that the
// loader can resolve it by name with dlsym; the typedefs name their signatures for
// the loader's side.

#define QJ_EXPORT extern "C" __attribute__((visibility("default")))

extern "C" {
// The framework's bundle information.
const char *QJCairnsKitBundleIdentifier();
const char *QJCairnsKitVersion();
const char *QJCairnsKitBuild();
}

using QJCairnsKitStringFunction = const char *(*)();
