#pragma once

// The framework's exported entry points for updates of the blocks and of the
// plug-in. Each runs the process's update schedule on the calling (main)
// thread's event loop until its run ends, and tells the caller what happened
// through the calls it hands in (any may be null). Texts are UTF-8.

extern "C" {
typedef void (*QJCairnsKitLineFunction)(const char *line);
typedef void (*QJCairnsKitProgressFunction)(const char *title, long long received, long long total);

struct QJCairnsKitUpdateCalls
{
    // Every developer log line of the schedule, as it comes.
    QJCairnsKitLineFunction logLine;
    // One line per block the run has news of, fields split by tabs: uid,
    // title, then "<installed> -> <offered>" for an update found (a check) or
    // installed (an install), or "already up to date" for a named block that
    // has none. A version reads "1.2 (12)": the version shown, then the build.
    QJCairnsKitLineFunction result;
    // One line per block (or the plug-in) that could not be checked or
    // updated: the block by title and uid, what was read (the feed or the
    // package, with its address) and why, in a person's words.
    QJCairnsKitLineFunction problem;
    // A package download's progress: the block's title, the bytes kept so far
    // and the announced length (-1 when none), as they arrive.
    QJCairnsKitProgressFunction progress;
};

// A forced check of every library block with a feed, and with `plugin` first
// the plug-in's check. Answers 0, or 3 when a feed was refused or could not
// be read.
int QJCairnsKitUpdateCheck(int plugin, int allowHttp, const QJCairnsKitUpdateCalls *calls);
// Installs the update of each named block, one run each, awaited; with
// `all`, a forced check and then every found update. With `plugin`, the
// plug-in's check and install run first. Answers 0 when every named block
// was updated or already up to date, 2 with *error set for a block not in the
// library, 3 when a block was not updated or a feed could not be read.
int QJCairnsKitUpdateInstall(const char *const *uids, int count, int all, int plugin, int allowHttp,
                             const QJCairnsKitUpdateCalls *calls, char **error);
}

using QJCairnsKitUpdateCheckFunction = int (*)(int plugin, int allowHttp, const QJCairnsKitUpdateCalls *calls);
using QJCairnsKitUpdateInstallFunction = int (*)(const char *const *uids, int count, int all, int plugin, int allowHttp,
                                                 const QJCairnsKitUpdateCalls *calls, char **error);
