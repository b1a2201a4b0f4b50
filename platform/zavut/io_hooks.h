// io_hooks.h: the IO kinds that live in files of their own and that the
// common open operation dispatches to.
#ifndef ZAVUT_IO_HOOKS_H
#define ZAVUT_IO_HOOKS_H

#include "zavut_io.h"

// Open type 11: the stream `name` of the compound file read through storage.
uint32_t ZavCfbOpenStream(HIOFILE storage, const char* name, uint32_t flags, HIOFILE* out);
// Open type 19: a decrypting view over source; params as the caller passed them.
uint32_t ZavDecryptViewOpen(HIOFILE source, void* params, uint32_t flags, HIOFILE* out);

#endif
