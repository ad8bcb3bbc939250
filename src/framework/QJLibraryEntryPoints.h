#pragma once

// The framework's exported entry points for the block library (extra folders
// are added with QJCairnsKitLoadLibraryFolder), version comparison and the
// installer launch. Texts are UTF-8; every text the framework answers is freed
// by the caller with QJCairnsKitFreeText.

extern "C" {
// The library's list of one type ("all" or null, "cairn", "template",
// "media") as text: its groups in order, one line per item. `search`, when not
// null, keeps the items whose title contains it, ignoring case. Null with
// *error set for an unknown type.
char *QJCairnsKitLibraryList(const char *type, const char *search, int withHidden, int withPaths, char **error);
// The report of one library block, named by uid or by bundle path (a path
// also names bundles without a uid). Null with *error set when none is found.
char *QJCairnsKitLibraryShow(const char *uidOrPath, char **error);
// Every uid in the library, hidden blocks' too, one a line: the names a
// mistyped uid may have been meant as.
char *QJCairnsKitLibraryUids();
// Moves a user-library block, named by uid or path, to the trash and refills
// the library. Answers 0 when moved; 2 with *error set when it is not found,
// not uninstallable or cannot be moved.
int QJCairnsKitLibraryUninstall(const char *uidOrPath, char **error);

// Whether the version is above or equal to the other (1) or not (0).
int QJCairnsKitVersionIsAbove(const char *version, const char *other);
// Starts the named installer once per process, in the background.
void QJCairnsKitLaunchInstaller(const char *name, const char *bundlePath);
}

using QJCairnsKitLibraryListFunction = char *(*)(const char *type, const char *search, int withHidden, int withPaths,
                                                 char **error);
using QJCairnsKitLibraryShowFunction = char *(*)(const char *uidOrPath, char **error);
using QJCairnsKitLibraryUidsFunction = char *(*)();
using QJCairnsKitLibraryUninstallFunction = int (*)(const char *uidOrPath, char **error);
using QJCairnsKitVersionIsAboveFunction = int (*)(const char *version, const char *other);
using QJCairnsKitLaunchInstallerFunction = void (*)(const char *name, const char *bundlePath);
