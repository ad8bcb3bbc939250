#include "QJMemoryPolicy.h"

#include <mimalloc.h>

void QJMemoryPolicy::apply()
{
    mi_option_enable(mi_option_large_os_pages);
}

namespace {

void applyBeforeInitialisers(int, char **, char **)
{
    QJMemoryPolicy::apply();
}

} // namespace

// A program's pre-initialisers run before the initialisers of the libraries it
// loads, the first point at which it can still choose how its heap starts.
__attribute__((section(".preinit_array"), used)) void (*const qjMemoryPolicy)(int, char **, char **) =
    &applyBeforeInitialisers;
