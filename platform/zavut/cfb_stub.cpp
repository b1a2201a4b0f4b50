// Temporary: the compound-file reader replaces this file.
#include "io_hooks.h"

uint32_t ZavCfbOpenStream(HIOFILE, const char*, uint32_t, HIOFILE*) { return 0xFFF9; }
