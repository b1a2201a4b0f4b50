/* fut_dynstore.h: the dynamic variable store, byte snapshots of records kept
 * at the filter's save points. Each variable appends snapshots to its own
 * temporary stream under 16-bit save-point keys that must increase, and a
 * restore gives back a fresh process-heap copy of the snapshot saved under
 * exactly the key asked for, or none. */
#ifndef FUT_DYNSTORE_H
#define FUT_DYNSTORE_H

#include "fut_types.h"
#include "zavut_io.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Where one snapshot lies in its variable's stream. */
typedef struct FUTDynamicSnapshot {
  uint32_t offset;  /* first byte in the stream */
  uint32_t size;    /* bytes */
  uint16_t key;     /* save-point key */
} FUTDynamicSnapshot;

/* One variable: its snapshots, in increasing key order, lie one after another
 * in its stream. */
typedef struct FUTDynamicVar {
  FUTDynamicSnapshot* snapshots;  /* heap array; null until the first save */
  uint16_t count;                 /* snapshots saved */
  uint16_t capacity;              /* entries of the array (grows by 8) */
  uint16_t lastKey;               /* key of the last snapshot saved; 0 at creation */
  HIOFILE stream;                 /* the variable's temporary stream */
} FUTDynamicVar;

/* The store: the caller's record. */
typedef struct FUTDynamicStore {
  FUTDynamicVar* variables;  /* heap array; null when empty */
  uint16_t count;            /* variables created */
  uint16_t capacity;         /* entries of the array (grows by 4) */
} FUTDynamicStore;

#ifdef __cplusplus
static_assert(sizeof(FUTDynamicSnapshot) == 12, "FUTDynamicSnapshot is 12 bytes");
static_assert(sizeof(FUTDynamicVar) == 24, "FUTDynamicVar is 24 bytes");
static_assert(sizeof(FUTDynamicStore) == 16, "FUTDynamicStore is 16 bytes");
#endif

/* 0, or 15 for null. Zeroes the three fields. */
FUT_EXPORT uint32_t FUTInitDynamicStore(FUTDynamicStore* store);

/* Creates a variable with its own temporary stream; *index receives its
 * index (0xFFFF first). 0; 15 null argument; 13 the array cannot grow; else
 * the status of IOCreate (the variable is then not counted). */
FUT_EXPORT uint32_t FUTCreateDynamicVar(FUTDynamicStore* store, uint16_t* index);

/* Appends size bytes of data as the variable's snapshot under key. 0 also
 * when nothing is saved (size 0, or key not above the last key saved); 15 a
 * null argument or bad index; 13 no room for the snapshot entry; 12 the
 * stream took no bytes; else the stream's status (low 16 bits). */
FUT_EXPORT uint32_t FUTSaveDynamicVar(FUTDynamicStore* store, uint16_t index, uint16_t key,
                                      const void* data, uint32_t size);

/* Frees *copy (process heap) when set, then sets it to a fresh process-heap
 * copy of the snapshot saved under exactly key, or leaves it null when there
 * is none or it cannot be read. 0; 15 null argument or bad index (copy
 * untouched); 0x101 no variable array. */
FUT_EXPORT uint32_t FUTRestoreDynamicVar(FUTDynamicStore* store, uint16_t index, uint16_t key,
                                         void** copy);

/* Closes every variable's stream and frees the arrays; the fields are left as
 * they are (the store is used again only after FUTInitDynamicStore). */
FUT_EXPORT void FUTDeinitDynamicStore(FUTDynamicStore* store);

#ifdef __cplusplus
}
#endif

#endif /* FUT_DYNSTORE_H */
