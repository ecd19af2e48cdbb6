#pragma once
// The image library's side of the effects library libzub: checks the images, hands libzub
// their pixels (in the library's byte order, or turned into libzub's own, A, R, G, B, and
// back where the destination is a source), passes progress through and turns libzub's
// result into the library's codes. The exported wrappers call these.

#include "core/model/image.h"
#include "core/model/monitor.h"
#include "zub/zub_command_text.h"

/// Progress ids that libzub reports arrive offset by this much.
constexpr int dZUBProgressIdBase = 20000;

/// Runs a one-source command from src into dst, which must have src's size (dst may be
/// src). libzub reads src's own pixels, or, where dst shares them, a copy that the call
/// makes and frees; src's pixels are only read, so other threads may read src meanwhile and
/// src may lie in read-only memory. 0, or: -1200 for a missing image, -1120 for sizes that differ
/// or an empty image, -1000 when the copy cannot be had, -3000 when the progress callback
/// cancelled and -5000 when libzub failed, each recorded in src (a missing src records
/// nothing; a status that already holds the code is not written). On a failure dst's
/// pixels are undefined.
int dZUBRunEffect(dDirectImage* dst, const dDirectImage* src, const char* command);

/// The two-source form: src1, src2 and dst of one size (dst may be either source); the
/// codes are recorded in both sources, a missing image's code in the one that is there.
/// Progress goes to src1's monitor.
int dZUBRunEffect2(dDirectImage* dst, const dDirectImage* src1, const dDirectImage* src2,
                   const char* command);

/// A new image of src's size holding the command's result; null on failure with the code
/// in src's status (-1120 for an empty src, -1000 without memory). The caller owns it.
dDirectImage* dZUBCreateEffect(const dDirectImage* src, const char* command);
dDirectImage* dZUBCreateEffect2(const dDirectImage* src1, const dDirectImage* src2,
                                const char* command);

/// The progress callback given to libzub: hands data on to the monitor's callback with
/// the id offset by dZUBProgressIdBase and returns its answer (0 asks libzub to stop);
/// 1 without a monitor or callback.
int dZUBProgressAdapter(const dMonitorCallData* data, const dMonitorArg* monitor);

/// Writes every pixel of src into dst (of at least src's size) with its four bytes
/// reversed: B, G, R, A becomes A, R, G, B and back. dst may be src.
void dZUBSwapPixels(dDirectImage* dst, const dDirectImage* src);

/// dZUBRunEffect with the progress of src going to monitor in place of src's own (null
/// for none).
int dZUBRunEffectWithMonitor(dDirectImage* dst, const dDirectImage* src, const char* command,
                             const dMonitorArg* monitor);

/// The wrappers' forms: the command text is format filled with numbers
/// (dZUBFormatCommand), then run as above.
int dZUBRunCommand(dDirectImage* dst, const dDirectImage* src, const char* format,
                   std::initializer_list<dZUBNumber> numbers = {});
dDirectImage* dZUBCreateCommand(const dDirectImage* src, const char* format,
                                std::initializer_list<dZUBNumber> numbers = {});
int dZUBRunCommand2(dDirectImage* dst, const dDirectImage* src1, const dDirectImage* src2,
                    const char* format, std::initializer_list<dZUBNumber> numbers = {});
dDirectImage* dZUBCreateCommand2(const dDirectImage* src1, const dDirectImage* src2,
                                 const char* format,
                                 std::initializer_list<dZUBNumber> numbers = {});
