#pragma once
// Gradation files: composer document files without objects, whose background page is a
// gradient texture and whose canvas page is the gradient's 64 x 64 tile.

#include <filesystem>
#include <memory>
#include <string>

class CComTexture;

enum class GradationFileStatus {
    kOk,
    /// The file cannot be opened (reading) or written (saving; the old file stays).
    kCannotOpen,
    /// No document file, or one whose background is no gradient.
    kInvalid,
    /// A document file whose second page is no texture page.
    kNoTexture,
};

/// Writes `gradient` as a gradation file; a failure leaves the file that was there, and
/// `cause` (when given) says why.
GradationFileStatus SaveGradationFile(const std::filesystem::path& path, CComTexture& gradient,
                                      std::string* cause = nullptr);
/// Reads a gradation file's gradient into `gradient` (untouched unless `kOk`); a failure
/// says why in `cause` (when given).
GradationFileStatus LoadGradationFile(const std::filesystem::path& path,
                                      std::unique_ptr<CComTexture>& gradient,
                                      std::string* cause = nullptr);
