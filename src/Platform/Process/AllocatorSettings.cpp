#include "AllocatorSettings.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

bool AllocatorSettings::apply()
{
#if defined(__GLIBC__)
    // Setting either threshold also stops glibc from moving them on its own.
    return mallopt(M_MMAP_THRESHOLD, mmapThreshold) == 1
        && mallopt(M_TRIM_THRESHOLD, trimThreshold) == 1 && mallopt(M_ARENA_MAX, arenaCount) == 1;
#else
    return false;
#endif
}
