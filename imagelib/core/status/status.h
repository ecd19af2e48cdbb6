#pragma once
// Status records that every image, colormap and image file carries, the exception classes
// offered to callers, and the library's error codes.

#include "core/api/quor_api.h"
#include <cstdint>

QUOR_API_BEGIN

/// Error codes of the image library; 0 is success.
enum dErrorCode : int {
    dOk = 0,
    dErrFailure = -1,          ///< generic failure
    dErrNoMemory = -1000,      ///< out of memory
    dErrInvalidArg = -1100,    ///< invalid argument, mode, type or channel mask
    dErrNoImage = -1110,       ///< missing or empty image (effects)
    dErrBadSize = -1120,       ///< empty size or clip, mismatched sizes, unsupported bit count
    dErrNoSource = -1200,      ///< missing source or destination; nothing to write
    dErrFixedColormap = -1210, ///< a fixed colormap kind cannot read a palette stream
    dErrOpen = -2010,          ///< a file cannot be opened or created
    dErrRead = -2020,          ///< reading or seeking failed, or the data ended early
    dErrWrite = -2030,         ///< writing failed
    dErrMalformed = -2100,     ///< malformed data or wrong signature
    dErrBadPage = -2110,       ///< bad layered page; a GIF stream not starting with "GIF"
    dErrNoColorTable = -2120,  ///< a GIF image without any colour table
    dErrCorrupt = -2130,       ///< corrupt compressed data or no decoded pixel
    dErrCancelled = -3000,     ///< cancelled by the progress callback
    dErrUnsupported = -4000,   ///< not supported by this class or format
    dErrEffectLibrary = -5000, ///< the effects library reported a failure
};

/// Outcome of the last operation on an object: code 0 is success.
class dStatus {
  public:
    void reset() { code_ = 0, detail_ = 0, message_ = nullptr; }
    int set(int code, int detail, const char* message) {
        // A record that already says this is not written: operations that several threads
        // run from one source at once (each reading it only) record their success in it
        // without a write.
        if (code_ != code || detail_ != detail || message_ != message)
            code_ = code, detail_ = detail, message_ = message;
        return code;
    }
    int error() const { return code_; }
    int detail() const { return detail_; }
    const char* message() const { return message_; }

  private:
    int code_ = 0;
    int detail_ = 0;
    const char* message_ = nullptr;
};

/// Holds the status of an image, colormap or image file. The record is mutable because
/// operations that only read an object still record their outcome in it.
class dStatusBase {
  public:
    dStatus* status() const { return &status_; }
    int error() const { return status_.error(); }
    void set_status(const dStatus* s) {
        if (s)
            status_ = *s;
        else
            status_.reset();
    }
    int set_error(int code, int detail = 0, const char* message = nullptr) const {
        return status_.set(code, detail, message);
    }
    int reset_error(const char* message = nullptr) const { return status_.set(0, 0, message); }

  protected:
    dStatusBase() = default;
    dStatusBase(const dStatusBase&) = default;
    dStatusBase& operator=(const dStatusBase&) = default;
    ~dStatusBase() = default;

  private:
    mutable dStatus status_;
};

/// A plain code and detail pair.
class dError {
  public:
    void ResetErr() { code_ = 0, detail_ = 0; }
    int SetErr(int code, int detail) {
        code_ = code, detail_ = detail;
        return code;
    }
    int error() const { return code_; }
    int detail() const { return detail_; }

  private:
    int code_ = 0;
    int detail_ = 0;
};

/// Base of the exceptions offered to callers that turn a status into an exception. The
/// library itself never throws.
class dException {
  public:
    dException(const dException&) = default;
    dException& operator=(const dException&) = default;
    virtual ~dException() = default;

    virtual const char* message() const { return "Unknown Exception"; }
    int error() const { return code_; }
    int detail() const { return detail_; }

  protected:
    explicit dException(int code = -1, int detail = -1) : code_(code), detail_(detail) {}

  private:
    int code_;
    int detail_;
};

class dNoMemoryException : public dException {
  public:
    dNoMemoryException() : dException(dErrNoMemory, -1) {}
    const char* message() const override { return "No Memory Exception"; }
};

QUOR_API_END
