#pragma once

// The exit codes every `cairns` sub-command answers with.
namespace QJExitCode {
enum Code : int {
    Ok = 0,
    // The command line was wrong.
    Usage = 1,
    // The input was unreadable or refused, or the document could not be opened
    // or saved; nothing was written or changed.
    Failure = 2,
    // Done, with problems: a page published with problems (each on stderr), or
    // a damaged page whose recovery copy was kept.
    Problems = 3,
};
}
