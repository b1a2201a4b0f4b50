/* fut_io.h: little-endian integer reads through an IO object, one byte per
 * read, as the decryption readers use them. */
#ifndef FUT_IO_H
#define FUT_IO_H

#include "fut_types.h"
#include "zavut_io.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Reads a little-endian u32 (O12GetDword) or u16 (O12GetWord) as four or two
 * one-byte reads. The value starts at 0 and each byte that a read delivers
 * lands at its little-endian place; a byte not delivered stays 0. Answers the
 * status of the last read, so a short stream shows in the value or the
 * position, not necessarily in the answer; 0xFFFFFFFF when an argument is
 * null (nothing written). */
FUT_EXPORT uint32_t O12GetDword(uint32_t* value, HIOFILE file);
FUT_EXPORT uint32_t O12GetWord(uint16_t* value, HIOFILE file);

#ifdef __cplusplus
}
#endif

#endif /* FUT_IO_H */
