#pragma once
// libfpx, the FlashPix toolkit subset: FlashPix image files in structured storage (through
// libgsf) with 64 x 64 tiles (uncompressed, single colour or JPEG), a resolution pyramid, a
// viewing transform and the document summary information. It stands alone: nothing of the
// image library.

#include <cstdint>

/// Results of the calls: 0 is success.
enum FpxStatus : int {
    FPX_OK = 0,
    FPX_ERROR = 1,          ///< malformed file or a failed decode
    FPX_FILE_NOT_FOUND = 2, ///< the file cannot be opened or is no FlashPix file
    FPX_MEMORY = 3,
    FPX_NOT_STARTED = 4,
    FPX_BAD_ARGUMENT = 5,
    FPX_WRITE_ERROR = 6,
    FPX_CREATE_ERROR = 7,
};

/// Colour codes of components.
enum FpxColor : int { FPX_RED = 3, FPX_GREEN = 4, FPX_BLUE = 5, FPX_ALPHA = 6, FPX_MONOCHROME = 7 };

/// Compression options of a stored image. Single colour stores uniform tiles as their colour
/// and the others uncompressed.
enum FpxCompression : int {
    FPX_NONE = 0,
    FPX_SINGLE_COLOR = 1,
    FPX_JPEG_BY_QUALITY = 3,
    FPX_JPEG_BY_TABLE_GROUP = 4,
};

/// The components of an image in stored order, each a colour code; data type 0 is 8 bits.
struct FpxColorSpace {
    int count = 0;
    int codes[4] = {};
    int data_type = 0;
};

/// Where one component of a caller's pixels lies: `base` is its first byte, then
/// `column_stride` bytes to the next pixel and `line_stride` to the next line.
struct FpxComponent {
    int color = 0;
    int data_type = 0;
    int h_subsampling = 0;
    int v_subsampling = 0;
    long column_stride = 0;
    long line_stride = 0;
    unsigned char* base = nullptr;
};

struct FpxImageDesc {
    int count = 0;
    FpxComponent components[4];
};

/// The document summary information; bit i of `valid` marks field i present.
struct FpxSummary {
    uint32_t valid = 0;
    char* strings[8] = {};   ///< title, subject, author, keywords, comments, template, last
                             ///< author, revision number
    uint64_t times[4] = {};  ///< editing time, last printed, created, last saved
    uint32_t counts[3] = {}; ///< pages, words, characters
    uint32_t thumbnail_size = 0;
    uint32_t thumbnail_format = 0;
    unsigned char* thumbnail = nullptr;
    char* application = nullptr;
    uint32_t security = 0;
};
enum : uint32_t {
    FPX_SUMMARY_TIMES = 8,
    FPX_SUMMARY_COUNTS = 12,
    FPX_SUMMARY_THUMBNAIL = 15,
    FPX_SUMMARY_APPLICATION = 16,
    FPX_SUMMARY_SECURITY = 17,
    FPX_SUMMARY_FIELDS = 18,
};

struct FpxImage;

/// Starts the toolkit (every call below but these four needs it started).
int FpxStart();
/// Restarts a started toolkit with a new limit for its tile cache, in bytes.
int FpxRestart(unsigned long memory_limit);
void FpxShutDown();
/// The toolkit-wide resampling choice: 3 takes the nearest stored resolution at or above
/// the requested size; any other value always starts from the full resolution.
int FpxSetResampleOption(int option);
/// 1: alpha components are delivered as stored; 0 (the start): delivered opaque.
void FpxSetAlphaOption(int on);
/// 1 (the start): files stored from now on get the whole resolution pyramid; 0: the full
/// resolution only.
void FpxSetPyramidOption(int on);

/// Opens a FlashPix file for reading: FPX_FILE_NOT_FOUND when it cannot be opened or is no
/// FlashPix file, FPX_ERROR when its structured storage's directory is beyond what a
/// FlashPix file holds (a damaged file).
int FpxOpenImage(const char* path, unsigned long* width, unsigned long* height,
                 unsigned long* tile_width, unsigned long* tile_height, FpxColorSpace* space,
                 FpxImage** image);
/// Closes an image; one created by FpxCreateImage is stored first when it changed since.
int FpxCloseImage(FpxImage* image);
int FpxGetViewingTransform(FpxImage* image, float m[8]);
int FpxSetViewingTransform(FpxImage* image, const float m[8]);
/// The size of a width x height image after the viewing transform m: the bounding box of
/// its corners mapped back through the inverse transform, scaled so that its top edge keeps
/// its length. FPX_BAD_ARGUMENT when m cannot be inverted.
int FpxTransformedExtent(const float m[8], double width, double height, double* out_width,
                         double* out_height);
int FpxGetResolutionInfo(FpxImage* image, int* count, int* compression);
/// Renders the area (x0, y0)-(x1, y1) of the image as its viewing transform shows it, in
/// normalised units (the height is 1, the width the aspect ratio), at width x height
/// pixels into the caller's components. Points that fall outside the stored image are left
/// as the caller had them.
int FpxReadRectangle(FpxImage* image, float x0, float y0, float x1, float y1, long width,
                     long height, const FpxImageDesc* desc);

int FpxCreateImage(const char* path, unsigned long width, unsigned long height,
                   unsigned long tile_width, unsigned long tile_height, const FpxColorSpace* space,
                   uint32_t background, int compression, FpxImage** image);
/// Takes the pixels (x0, y0)-(x1, y1) (inclusive) and stores the file; the file on disk is
/// replaced only when it was written whole.
int FpxWriteRectangle(FpxImage* image, long x0, long y0, long x1, long y1,
                      const FpxImageDesc* desc);
int FpxSetJpegQuality(FpxImage* image, int quality);

/// Fills summary with the fields `summary->valid` asks for that the file holds; strings and
/// the thumbnail are the caller's, to be freed with FpxFreeSummary.
int FpxGetSummary(FpxImage* image, FpxSummary* summary);
int FpxSetSummary(FpxImage* image, const FpxSummary* summary);
void FpxFreeSummary(FpxSummary* summary);
