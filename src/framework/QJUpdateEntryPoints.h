#pragma once

// The framework's exported entry points for updates of the blocks and of the
// plug-in. Each runs the process's update schedule on the calling (main)
// thread's event loop until its run ends, handing every developer log line to
// `line` as it comes (null: none). Texts are UTF-8; the texts answered are
// freed with QJCairnsKitFreeText.

extern "C" {
typedef void (*QJCairnsKitLineFunction)(const char *line);

// A forced check of every library block with a feed, and with `plugin` first
// the plug-in's check. Answers the blocks with an update, one line each:
// uid, tab, title, tab, installed version and "(build)".
char *QJCairnsKitUpdateCheck(int plugin, int allowHttp, QJCairnsKitLineFunction line, char **error);
// Installs the update of each named block, one run each, awaited; with
// `all`, a forced check and then every found update. With `plugin`, the
// plug-in's check and install run first. Answers 0 when every named block
// was updated, 2 with *error set for a block not in the library, 3 when a
// block was not updated (its reason is in the log lines).
int QJCairnsKitUpdateInstall(const char *const *uids, int count, int all, int plugin, int allowHttp,
                             QJCairnsKitLineFunction line, char **error);
}

using QJCairnsKitUpdateCheckFunction = char *(*)(int plugin, int allowHttp, QJCairnsKitLineFunction line, char **error);
using QJCairnsKitUpdateInstallFunction = int (*)(const char *const *uids, int count, int all, int plugin, int allowHttp,
                                                 QJCairnsKitLineFunction line, char **error);
