#pragma once

// How the host program's process keeps memory. Publishing builds a page's
// whole node tree, renders it into texts of megabytes and drops it all: millions
// of small blocks, and a heap of tens of megabytes touched for the first time.
// The shipped program allocates with mimalloc (see app/CMakeLists.txt), whose
// small-block paths cost less than the C library's; and it asks for the heap's
// memory in 2 MB pages where the system gives them on request (transparent huge
// pages in "madvise" mode), since every 4 KB page first touched costs a page
// fault (on a virtual machine, several microseconds): a 10,000-block page takes
// about 900 faults instead of 7,000. Elsewhere the pages stay 4 KB, as before.
//
// The policy is applied by the program's loader before any library's
// initialiser runs (see QJMemoryPolicy.cpp): the C++ runtime and Qt allocate
// while they start, and mimalloc's first 32 MB segment, made then, serves most
// of a large page.
class QJMemoryPolicy
{
public:
    static void apply();
};
