#pragma once

// How the host program's process keeps memory. Publishing builds a page's
// whole node tree, renders it into texts of megabytes and drops it all, page
// after page. With the C library's default policy, freed memory beyond a few
// tens of megabytes goes back to the system and large texts are mapped afresh
// each time, so every large page pays again for memory it just had (on a
// virtual machine, over ten microseconds for each 4 KB page); and freeing a
// large tree spends its time merging the small-block lists. Kept memory and
// no small-block lists make the cost of a page grow with its size only.
class QJMemoryPolicy
{
public:
    // Sets the policy for the rest of the process; call before the first page.
    static void apply();
};
