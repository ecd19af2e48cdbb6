#ifndef PCDLIB_H
#define PCDLIB_H
/* pcdlib, the Photo CD access library: opens an image pac, reports its resolutions and
 * orientation and decodes one resolution into 32-bit pixels. Callers bind it by ordinal
 * (PcdProcAddress), as they would a library loaded by number. Plain C. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/** Ordinals of the calls. */
enum {
    PCD_ORD_READ = 2,             /**< (h, 0, pixels, row bytes) -> int16 result */
    PCD_ORD_SET_PROGRESS = 4,     /**< (h, PcdProgressProc, context) */
    PCD_ORD_OPEN = 5,             /**< (char* path, int32* h) -> int16, 0 = opened */
    PCD_ORD_CLOSE = 6,            /**< (h) */
    PCD_ORD_SET_ORIENTATION = 7,  /**< (h, code) */
    PCD_ORD_GET_ORIENTATION = 11, /**< (h, int32* code) */
    PCD_ORD_RESOLUTIONS = 14,     /**< (h, int32* mask, int32* stored) */
    PCD_ORD_RECT = 16,            /**< (h, int16 rect[4]: top, left, bottom, right) */
    PCD_ORD_SET_FORMAT = 17,      /**< (h, colour model, channels) */
    PCD_ORD_ROW_SIZE = 19,        /**< (h, width, int32* bytes) */
    PCD_ORD_SELECT = 28,          /**< (h, resolution index) */
    PCD_ORD_SET_ABORT = 73,       /**< (h, PcdAbortProc, context) */
    PCD_ORD_GET_FORMAT = 77,      /**< (h, int32* colour model, int32* channels) */
};

/** Results of PCD_ORD_OPEN and PCD_ORD_READ. */
enum {
    PCD_OK = 0,
    PCD_ERR_OPEN = 1,       /**< the file cannot be opened or is no image pac */
    PCD_ERR_HANDLE = 2,     /**< unknown handle or bad argument */
    PCD_ERR_RESOLUTION = 3, /**< the selected resolution is not in the file */
    PCD_ERR_READ = 4,       /**< the file ended or could not be read */
    PCD_ERR_MEMORY = 5,
    PCD_STOPPED = 3003, /**< a callback asked to stop */
};

/** Resolution indices: bit i of the resolution mask stands for index i. */
enum {
    PCD_BASE_OVER_64 = 0,
    PCD_BASE_OVER_16 = 1, /**< 192 x 128 */
    PCD_BASE_OVER_4 = 2,  /**< 384 x 256 */
    PCD_BASE = 3,         /**< 768 x 512 */
    PCD_4BASE = 4,
    PCD_16BASE = 5,
    PCD_64BASE = 6,
};

/** Progress: current and total rows; 0 asks the decoder to stop. */
typedef int16_t (*PcdProgressProc)(int16_t current, int16_t total, void* context);
/** Abort test, asked once a row: nonzero stops the decoder. */
typedef int32_t (*PcdAbortProc)(void* context);

typedef int16_t (*PcdOpenFn)(char* path, int32_t* handle);
typedef void (*PcdCloseFn)(int32_t handle);
typedef void (*PcdGetPairFn)(int32_t handle, int32_t* a, int32_t* b);
typedef void (*PcdSetPairFn)(int32_t handle, int32_t a, int32_t b);
typedef void (*PcdGetFn)(int32_t handle, int32_t* value);
typedef void (*PcdSetFn)(int32_t handle, int32_t value);
typedef void (*PcdRectFn)(int32_t handle, int16_t* rect);
typedef void (*PcdRowSizeFn)(int32_t handle, int32_t width, int32_t* bytes);
typedef void (*PcdSetProgressFn)(int32_t handle, PcdProgressProc proc, void* context);
typedef void (*PcdSetAbortFn)(int32_t handle, PcdAbortProc proc, void* context);
typedef int16_t (*PcdReadFn)(int32_t handle, int32_t unused, void* pixels, int32_t row_bytes);

/** The address of the call with that ordinal, or null for a number the library lacks. */
void* PcdProcAddress(int ordinal);

#ifdef __cplusplus
}
#endif

#endif
