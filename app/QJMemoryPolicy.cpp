#include "QJMemoryPolicy.h"

#include <mimalloc.h>

namespace {

constexpr long reservedKiB = 256 * 1024;

void applyBeforeInitialisers(int, char **, char **)
{
    QJMemoryPolicy::apply();
}

} // namespace

void QJMemoryPolicy::apply()
{
    mi_option_enable(mi_option_large_os_pages);
    // Address space reserved once, from which freed segments are taken again:
    // without it a process that renders large pages over and over (the editor)
    // maps and zeroes fresh memory for every render. Pages are given by the
    // system only when first touched, so a small command uses no more.
    mi_option_set(mi_option_reserve_os_memory, reservedKiB);
}

// A program's pre-initialisers run before the initialisers of the libraries it
// loads, the first point at which it can still choose how its heap starts.
__attribute__((section(".preinit_array"), used)) void (*const qjMemoryPolicy)(int, char **, char **) =
    &applyBeforeInitialisers;
