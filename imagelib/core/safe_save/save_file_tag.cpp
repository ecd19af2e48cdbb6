#include "core/safe_save/save_file_tag.h"

#include <sys/xattr.h>

#include <cerrno>
#include <cstring>

#include "core/safe_save/keyed_lines.h"

namespace {

constexpr const char* kHeader = "quor105 save file 2\n";
/// A tag holds a kind, an identifier and two identities: anything longer is not one of ours.
constexpr size_t kMaxTag = 512;

bool parse(std::string text, dSaveFileTag* tag) {
    if (text.compare(0, std::strlen(kHeader), kHeader) != 0) return false;
    text.erase(0, std::strlen(kHeader));
    dSaveFileTag parsed;
    std::string save;
    if (!dTakeKeyedLine(&text, "kind", &parsed.kind) || !dTakeKeyedLine(&text, "save", &save) ||
        !dParseSaveId(save, &parsed.save) || !dParseIdentity(&text, &parsed.folder) ||
        !dParseIdentity(&text, &parsed.target) || !text.empty())
        return false;
    *tag = parsed;
    return true;
}

} // namespace

int dTagSaveFile(int fd, const dSaveFileTag& tag) {
    const std::string text = std::string(kHeader) + "kind " + tag.kind + "\nsave " +
                             dSaveIdText(tag.save) + "\n" + dIdentityText(tag.folder) +
                             dIdentityText(tag.target);
    const int result = ::fsetxattr(fd, dSaveFileAttribute, text.data(), text.size(), 0);
    return result == 0 || errno == ENOTSUP ? 0 : errno;
}

int dUntagSaveFile(int fd) {
    const int result = ::fremovexattr(fd, dSaveFileAttribute);
    return result == 0 || errno == ENOTSUP || errno == ENODATA ? 0 : errno;
}

int dReadSaveFileTag(int fd, dSaveFileTag* tag, bool* found) {
    *found = false;
    char text[kMaxTag];
    const ssize_t size = ::fgetxattr(fd, dSaveFileAttribute, text, sizeof text);
    if (size < 0) return errno == ENODATA || errno == ERANGE ? 0 : errno;
    *found = parse(std::string(text, size_t(size)), tag);
    return 0;
}
