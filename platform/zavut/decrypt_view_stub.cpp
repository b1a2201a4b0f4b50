// Temporary: the decrypting view replaces this file.
#include "io_hooks.h"

uint32_t ZavDecryptViewOpen(HIOFILE, void*, uint32_t, HIOFILE*) { return 0xFFF9; }
