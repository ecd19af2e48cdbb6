#pragma once
// How many threads the library's row-band loops use. The count comes from
// dSetThreadCount, else from the environment variable "QUOR_THREADS", else from the
// processors this process may run on. A count of 1 runs every loop on the calling thread
// exactly as a plain loop does.

#include "core/api/quor_api.h"

QUOR_API_BEGIN

/// Sets the thread count of the loops that start from now on; 0 (or less) goes back to
/// the environment's or the processors' count.
void dSetThreadCount(int count);

/// The thread count the next loop uses: at least 1.
int dThreadCount();

QUOR_API_END
