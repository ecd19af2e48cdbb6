/*
 * Writes a gradient texture as a composer document and reads one back. Saving builds the document
 * in a memory file, copies it out as bytes and swaps these in for the file on disk, while loading
 * reads straight from the opened file. In both directions a local `fail` lambda fills the optional
 * cause and yields the status, so each error is a single return.
 */
#include "composer/effect_dialogs/gradation_file.h"

#include <cerrno>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "composer/document/com_tex_grad.h"
#include "composer/document/mif_file.h"
#include "core/status/status.h"
#include "platform/files/cfile.h"
#include "platform/save/replace_file.h"
#include "toolkit/status_code.h"

GradationFileStatus SaveGradationFile(const std::filesystem::path& path, CComTexture& gradient,
                                      std::string* cause) {
    const auto fail = [cause](std::string why) {
        if (cause) *cause = std::move(why);
        return GradationFileStatus::kCannotOpen;
    };
    // The file is built in memory and then replaces the old one, so that a failed write
    // never leaves a truncated file behind.
    platform::CFile memory;
    // This one text serves every failure before the replacement on disk, as all those steps work
    // in memory only.
    const std::string no_memory = vErrorText(dErrNoMemory);
    if (!memory.OpenMemory()) return fail(no_memory);
    {
        // The block ends the writer's life before the memory file is measured and read.
        CComMifFile mif(memory);
        if (mif.WriteHeader(gradient.DetachTile(), gradient, 0, 100) != 1) return fail(no_memory);
    }
    const int64_t length = memory.GetLength();
    // Reading starts at the current position, so the file is rewound first; an empty document
    // counts as a failure.
    if (length <= 0 || memory.Seek(0, platform::CFile::begin) != 0) return fail(no_memory);
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    if (memory.Read(bytes.data(), int(length)) != int(length)) return fail(no_memory);
    int error = 0;
    if (platform::ReplaceFileContents(path, std::span<const uint8_t>(bytes), &error))
        return GradationFileStatus::kOk;
    return fail(platform::SaveFailureText(error));
}

GradationFileStatus LoadGradationFile(const std::filesystem::path& path,
                                      std::unique_ptr<CComTexture>& gradient, std::string* cause) {
    const auto fail = [cause](GradationFileStatus status, std::string why) {
        if (cause) *cause = std::move(why);
        return status;
    };
    platform::CFile file;
    if (!file.Open(path, platform::CFile::modeRead))
        return fail(GradationFileStatus::kCannotOpen, platform::OpenFailureText(errno));
    CComMifFile mif(file);
    if (mif.ReadHeader() != 1)
        return fail(GradationFileStatus::kInvalid, "the file is no document of the program");
    std::unique_ptr<CComTexture> background = mif.ReadBackground();
    if (!background)
        return fail(GradationFileStatus::kNoTexture, "the document holds no background texture");
    if (!background->IsKindOf(&CComTexGrad::runtimeClass))
        return fail(GradationFileStatus::kInvalid, "the document's background is no gradient");
    // The caller's pointer changes only here, after the kind check, so every earlier return leaves
    // it as it was.
    gradient = std::move(background);
    return GradationFileStatus::kOk;
}
