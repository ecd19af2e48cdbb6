#ifndef ZUB_H
#define ZUB_H
/* libzub, the effects library: one entry point that runs an effect named by a command text
 * on 32-bit pixels. Plain C so that any caller can bind it by name. */

#ifdef __cplusplus
extern "C" {
#endif

/** What the progress callback receives: libzub's operation id, the units of work and the
 *  units done. The layout matches the callers' own progress records. */
typedef struct ZUB_CallData {
    int id;
    int total;
    int current;
} ZUB_CallData;

/** Progress callback: nonzero to go on, 0 to stop the effect. */
typedef int (*ZUB_ProgressCallback)(const ZUB_CallData* data, void* user);

/** The progress record: callback (may be null) and the value handed back to it. */
typedef struct ZUB_Progress {
    ZUB_ProgressCallback callback;
    void* user;
} ZUB_Progress;

/** Results of ZUB_EffectBySize: 0 is success, anything else a failure. */
enum {
    ZUB_OK = 0,
    ZUB_ERROR_COMMAND = 1,   /**< unknown word, bad or out-of-range number, text too long */
    ZUB_ERROR_ARGUMENT = 2,  /**< missing pointer, empty or mismatched sizes */
    ZUB_ERROR_MEMORY = 3,    /**< working memory could not be had */
    ZUB_ERROR_CANCELLED = 4, /**< the progress callback asked to stop */
};

/** The byte orders of a pixel in memory that ZUB_EffectBySizeInOrder takes. */
enum {
    ZUB_ORDER_ARGB = 0, /**< A, R, G, B: the order of ZUB_EffectBySize */
    ZUB_ORDER_BGRA = 1, /**< B, G, R, A: the value 0xAARRGGBB of a little-endian machine */
};

/** The longest command text accepted, without its NUL. */
#define ZUB_MAX_COMMAND 1023

/** Runs the effect that command names on the source planes and writes the result to dst.
 *
 *  Every pixel is four bytes in memory order A, R, G, B; rows run top first and are exactly
 *  width x 4 bytes. planes holds one pointer per source the command takes (two for the
 *  combining commands, one for the others), each to src_width x src_height pixels.
 *  dst_width and dst_height must equal the source's. dst may not overlap a source.
 *  The planes are only read, never written, not even for the length of the call: callers'
 *  threads may run effects from one plane at once, and a plane may lie in read-only
 *  memory. progress may be null. Returns one of the ZUB_ results; on failure dst's content
 *  is undefined. */
int ZUB_EffectBySize(const char* command, const unsigned char* const* planes, int src_width,
                     int src_height, unsigned char* dst, int dst_width, int dst_height,
                     const ZUB_Progress* progress);

/** ZUB_EffectBySize on pixels held in the given order (one of the ZUB_ORDER_ values, else
 *  ZUB_ERROR_ARGUMENT): the planes and dst hold every pixel in that order, so that a caller
 *  whose pixels are B, G, R, A need not turn them round into a copy and back. Every
 *  command gives the same pixels in either order. */
int ZUB_EffectBySizeInOrder(const char* command, const unsigned char* const* planes, int src_width,
                            int src_height, unsigned char* dst, int dst_width, int dst_height,
                            const ZUB_Progress* progress, int order);

/** Sets how many threads the effects run on from the next call: 1 runs every effect on the
 *  calling thread, 0 (or less) goes back to the environment variable "QUOR_THREADS", else
 *  the processors this process may use. The results are the same bytes for every count. */
void ZUB_SetThreadCount(int count);

#ifdef __cplusplus
}
#endif

#endif
