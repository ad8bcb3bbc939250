#pragma once

// The framework's exported entry points: the only calls the loader (the `cairns`
// host program) makes into the framework. Each is a plain C function so that the
// loader can resolve it by name with dlsym; the typedefs name their signatures for
// the loader's side.

#define QJ_EXPORT extern "C" __attribute__((visibility("default")))

extern "C" {
// The version of the interface the framework was built with: a digest of the
// headers that declare the entry points and the structs that cross them. The
// loader refuses a framework whose version is not its own, before any other
// call.
const char *QJCairnsKitInterfaceVersion();

// The framework's bundle information.
const char *QJCairnsKitBundleIdentifier();
const char *QJCairnsKitVersion();
const char *QJCairnsKitBuild();

// A plain-text report of the block bundle at a path (UTF-8): identity, type,
// group, version, flags, icons, assets, templates (their texts when
// withTemplates is non-zero, else their sizes) and property definitions.
// Answers null and sets *error when the path is no block bundle folder. The
// caller frees both texts with QJCairnsKitFreeText.
char *QJCairnsKitDescribeBlock(const char *path, int withTemplates, char **error);
void QJCairnsKitFreeText(char *text);

// A plain-text report of the block at a path built into a node as a drop builds
// it: the instantiated template, the children by kind, the property values and
// the saved-template form. Null with *error set when the build fails; the
// caller frees both texts with QJCairnsKitFreeText.
char *QJCairnsKitDescribeBlockNode(const char *path, char **error);

// Ends the framework's network work before the program leaves main: aborts
// the open reads and downloads' threads, then waits, at most waitMs in all,
// until the threads that ran them and the network tasks have ended. Nothing
// goes on the network afterwards. Main thread.
void QJCairnsKitEndNetworkWork(int waitMs);
}

using QJCairnsKitStringFunction = const char *(*)();
using QJCairnsKitDescribeBlockFunction = char *(*)(const char *path, int withTemplates, char **error);
using QJCairnsKitFreeTextFunction = void (*)(char *text);
using QJCairnsKitDescribeBlockNodeFunction = char *(*)(const char *path, char **error);
using QJCairnsKitEndNetworkWorkFunction = void (*)(int waitMs);
