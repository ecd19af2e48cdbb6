#pragma once
// The frame that every exported image operation follows. The in-place form writes a
// destination and records its outcome in the source's status; the creating form makes a new
// image, runs the in-place form into it and destroys it again when that fails.

#include <new>

#include "core/model/image.h"
#include "core/model/progress.h"

/// Steps 1 to 3 of an in-place operation: a missing source gives missing_code and touches
/// nothing; a missing destination records it in the source; otherwise the source's status
/// is cleared and 0 returned.
template <class Destination, class Source>
int dBeginInPlace(const Destination* dst, const Source* src, int missing_code) {
    if (!src) return missing_code;
    if (!dst) return src->set_error(missing_code);
    src->reset_error();
    return dOk;
}

/// dBeginInPlace for a destination that must have the source's size: a mismatch records
/// size_code in the source.
template <class Destination, class Source>
int dBeginSameSize(const Destination* dst, const Source* src, int missing_code, int size_code) {
    if (int rc = dBeginInPlace(dst, src, missing_code)) return rc;
    if (dst->width() != src->width() || dst->height() != src->height())
        return src->set_error(size_code);
    return dOk;
}

/// The creating form: a new Result of width x height filled by in_place(result), which
/// returns 0 or a code that it has already recorded in the source. The caller owns the
/// result; null means failure with the code in the source's status.
template <class Result, class Source, class InPlace>
Result* dCreateByInPlace(const Source* src, int32_t width, int32_t height, int empty_code,
                         InPlace&& in_place) {
    if (!src) return nullptr;
    if (src->width() <= 0 || src->height() <= 0) {
        src->set_error(empty_code);
        return nullptr;
    }
    auto* result = new (std::nothrow) Result;
    if (!result) {
        src->set_error(dErrNoMemory);
        return nullptr;
    }
    if (int rc = result->set_dimension(width, height, nullptr)) {
        src->set_error(rc);
        delete result;
        return nullptr;
    }
    if (in_place(result) != dOk) {
        delete result;
        return nullptr;
    }
    return result;
}

/// The creating form with a result of the source's size.
template <class Result, class Source, class InPlace>
Result* dCreateByInPlace(const Source* src, int empty_code, InPlace&& in_place) {
    if (!src) return nullptr;
    return dCreateByInPlace<Result>(src, src->width(), src->height(), empty_code,
                                    static_cast<InPlace&&>(in_place));
}

/// Runs row(y) for y = first .. first + count - 1 with the progress protocol on the
/// carrier's monitor: one report of current 0, a step after each row, and a last report of
/// current = total. A cancel stops at once with dErrCancelled in the carrier's status.
template <class RowFn>
int dForEachRow(const dStatusBase* carrier, const dMonitorArg* monitor, int id, int total,
                int first, int count, RowFn&& row) {
    dProgress progress(id, total, monitor);
    progress.begin();
    for (int y = first; y < first + count; ++y) {
        row(y);
        if (!progress.step()) return carrier->set_error(dErrCancelled);
    }
    progress.finish();
    return dOk;
}
