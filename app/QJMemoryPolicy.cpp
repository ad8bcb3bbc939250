#include "QJMemoryPolicy.h"

#include <malloc.h>

void QJMemoryPolicy::apply()
{
    // Texts up to the largest size the library allows come from the heap, not
    // from fresh mappings; that also fixes the threshold, which otherwise moves.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    // Freed memory is kept up to the size of a very large page's tree.
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    // Freed small blocks are merged when freed (the per-thread cache still
    // serves repeated sizes), not all at once before each large request.
    mallopt(M_MXFAST, 0);
}
