#pragma once
// The GIF family of exported functions: reading and writing in one call, creating and
// destroying the container, its pages and the file object, and the two conversions between
// a frame page and an image. Objects they create belong to the caller, who destroys them
// with the matching destroy function.

#include "core/api/quor_api.h"
#include "core/model/image.h"
#include "core/model/monitor.h"
#include "formats/gif/gif_image.h"
#include "formats/gif/gif_image_file.h"

QUOR_API_BEGIN

/// Progress id of the conversions between frames and images.
constexpr int dGifTransformProgressId = 16003;

/// A container read from the source, or null when the read failed or memory ran out.
dGifImage* dReadGifImage(const unsigned char* data, int length);
dGifImage* dReadGifImage(const char* path);
dGifImage* dReadGifImage(int descriptor);
dGifImage* dReadGifImage(HANDLE handle);

/// dGifImage::write; dErrNoImage for a null container.
int dWriteGifImage(const dGifImage* gif, unsigned char* data, int length);
int dWriteGifImage(const dGifImage* gif, const char* path);
int dWriteGifImage(const dGifImage* gif, int descriptor);
int dWriteGifImage(const dGifImage* gif, HANDLE handle);

/// A file object that read the source's first image with the monitor installed, or null.
dGifImageFile* dReadGifImageFile(const unsigned char* data, int length, const dMonitorArg* monitor);
dGifImageFile* dReadGifImageFile(const char* path, const dMonitorArg* monitor);
dGifImageFile* dReadGifImageFile(int descriptor, const dMonitorArg* monitor);
dGifImageFile* dReadGifImageFile(HANDLE handle, const dMonitorArg* monitor);

/// dGifImageFile::write; dErrNoImage for a null file object.
int dWriteGifImageFile(const dGifImageFile* file, unsigned char* data, int length);
int dWriteGifImageFile(const dGifImageFile* file, const char* path);
int dWriteGifImageFile(const dGifImageFile* file, int descriptor);
int dWriteGifImageFile(const dGifImageFile* file, HANDLE handle);

/// New default objects, or copies of src (a default object for a null src). A copy of a
/// container, frame or file object that fails is destroyed and null returned. Null when
/// memory runs out.
dGifImage* dCreateGifImage();
dGifImage* dCreateGifImage(const dGifImage* src);
dGifImageData* dCreateGifImageData();
dGifImageData* dCreateGifImageData(const dGifImageData* src);
dGifPlainTextExtension* dCreateGifPlainTextExtension();
dGifPlainTextExtension* dCreateGifPlainTextExtension(const dGifPlainTextExtension* src);
dGifApplicationExtension* dCreateGifApplicationExtension();
dGifApplicationExtension* dCreateGifApplicationExtension(const dGifApplicationExtension* src);
dGifCommentExtension* dCreateGifCommentExtension();
dGifCommentExtension* dCreateGifCommentExtension(const dGifCommentExtension* src);
dGifImageFile* dCreateGifImageFile();
dGifImageFile* dCreateGifImageFile(const dGifImageFile* src);

/// Destroy what the functions above made; null is ignored.
void dDestroyGifImage(dGifImage* gif);
void dDestroyGifPage(dGifPage* page);
void dDestroyGifImageData(dGifImageData* page);
void dDestroyGifPlainTextExtension(dGifPlainTextExtension* page);
void dDestroyGifApplicationExtension(dGifApplicationExtension* page);
void dDestroyGifCommentExtension(dGifCommentExtension* page);
void dDestroyGifImageFile(dGifImageFile* file);

/// Renders a frame into an image of its size. A pseudo destination gets {index, alpha};
/// any other gets the colours of the frame's local colormap (else its container's global
/// one), an index beyond that colormap giving black. Alpha is 0 for the transparent index
/// when the graphic control's transparent flag is set, else 255. 0 or a code, which also
/// goes into the frame's status: dErrNoSource (no destination, no colormap), dErrBadSize (sizes
/// differ), dErrCorrupt (the frame has no pixels), dErrCancelled (cancelled).
int dGifTransformImage(dImage* dst, dGifImageData* src);

/// Fills a frame's indices from a pseudo image of the frame's size: the index, or the
/// transparent index for a pixel of alpha 0 when the frame's transparent flag is set. Only
/// the raster changes. 0 or a code, which also goes into the frame's status: dErrNoImage (the
/// source is no pseudo image), dErrBadSize (sizes differ), dErrCancelled (cancelled).
int dTransformGifImage(dGifImageData* dst, const dImage* src);

QUOR_API_END
