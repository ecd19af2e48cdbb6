#include "composer/effect_dialogs/gradation_file.h"

#include <span>
#include <vector>

#include "composer/document/com_tex_grad.h"
#include "composer/document/mif_file.h"
#include "platform/files/cfile.h"
#include "platform/save/replace_file.h"

GradationFileStatus SaveGradationFile(const std::filesystem::path& path, CComTexture& gradient) {
    // The file is built in memory and then replaces the old one, so that a failed write
    // never leaves a truncated file behind.
    platform::CFile memory;
    if (!memory.OpenMemory()) return GradationFileStatus::kCannotOpen;
    {
        CComMifFile mif(memory);
        if (mif.WriteHeader(gradient.DetachTile(), gradient, 0, 100) != 1)
            return GradationFileStatus::kCannotOpen;
    }
    const int64_t length = memory.GetLength();
    if (length <= 0 || memory.Seek(0, platform::CFile::begin) != 0)
        return GradationFileStatus::kCannotOpen;
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    if (memory.Read(bytes.data(), int(length)) != int(length))
        return GradationFileStatus::kCannotOpen;
    return platform::ReplaceFileContents(path, std::span<const uint8_t>(bytes))
               ? GradationFileStatus::kOk
               : GradationFileStatus::kCannotOpen;
}

GradationFileStatus LoadGradationFile(const std::filesystem::path& path,
                                      std::unique_ptr<CComTexture>& gradient) {
    platform::CFile file;
    if (!file.Open(path, platform::CFile::modeRead)) return GradationFileStatus::kCannotOpen;
    CComMifFile mif(file);
    if (mif.ReadHeader() != 1) return GradationFileStatus::kInvalid;
    std::unique_ptr<CComTexture> background = mif.ReadBackground();
    if (!background) return GradationFileStatus::kNoTexture;
    if (!background->IsKindOf(&CComTexGrad::runtimeClass)) return GradationFileStatus::kInvalid;
    gradient = std::move(background);
    return GradationFileStatus::kOk;
}
