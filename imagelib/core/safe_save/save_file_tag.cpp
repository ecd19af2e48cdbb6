/*
 * Turns a save file's tag into text and back, and keeps that text in an extended attribute of the
 * file. The parser takes the lines in the very order dSaveFileTagText writes them, so the two must
 * change together. Text that does not parse is reported as no tag found, not as an error.
 */
#include "core/safe_save/save_file_tag.h"

#include <sys/xattr.h>

#include <cerrno>
#include <cstring>

#include "core/safe_save/keyed_lines.h"

namespace {

constexpr const char* kHeader = "quor105 save file 3\n";
/// Tags of saves made before versions said which bytes they hold: read, never written.
constexpr const char* kUnknownBytesHeader = "quor105 save file 2\n";
/// A tag holds a kind, an identifier, two identities and two digests: anything longer is not
/// one of ours.
constexpr size_t kMaxTag = 640;

const char* role_text(dVersionRole role) {
    return role == dVersionRole::old_bytes ? "old" : role == dVersionRole::new_bytes ? "new" : "-";
}

bool take_role(std::string* text, dVersionRole* role) {
    std::string value;
    if (!dTakeKeyedLine(text, "role", &value)) return false;
    *role = value == "old"   ? dVersionRole::old_bytes
            : value == "new" ? dVersionRole::new_bytes
                             : dVersionRole::unknown;
    // An unfamiliar word also sets `unknown`, but fails the parse; only "-" is a valid way to
    // write it.
    return value == "old" || value == "new" || value == "-";
}

bool header(std::string* text, bool* knows_bytes) {
    // Comparing `known` with kHeader compares pointers, which works because the list holds these
    // same constants.
    for (const char* known : {kHeader, kUnknownBytesHeader})
        if (text->compare(0, std::strlen(known), known) == 0) {
            *knows_bytes = known == kHeader;
            text->erase(0, std::strlen(known));
            return true;
        }
    return false;
}

} // namespace

std::string dSaveFileTagText(const dSaveFileTag& tag) {
    return std::string(kHeader) + "kind " + tag.kind + "\nsave " + dSaveIdText(tag.save) + "\n" +
           dIdentityText(tag.folder) + dIdentityText(tag.target) + "role " + role_text(tag.role) +
           "\n" + dDigestLine("bytes", tag.bytes) + dDigestLine("writes", tag.writes);
}

bool dParseSaveFileTag(std::string text, dSaveFileTag* tag) {
    bool knows_bytes = false;
    if (text.size() > kMaxTag || !header(&text, &knows_bytes)) return false;
    // Filled apart from `*tag`, so a text that fails halfway leaves the caller's tag untouched.
    dSaveFileTag parsed;
    std::string save;
    if (!dTakeKeyedLine(&text, "kind", &parsed.kind) || !dTakeKeyedLine(&text, "save", &save) ||
        !dParseSaveId(save, &parsed.save) || !dParseIdentity(&text, &parsed.folder) ||
        !dParseIdentity(&text, &parsed.target))
        return false;
    // A tag with the "file 2" header ends after the two identities: its role stays `unknown`, so
    // whole() is false even for the kind "version".
    if (knows_bytes &&
        (!take_role(&text, &parsed.role) || !dTakeDigestLine(&text, "bytes", &parsed.bytes) ||
         !dTakeDigestLine(&text, "writes", &parsed.writes)))
        return false;
    // Anything left over, such as role lines under the older header, makes the whole text no tag.
    if (!text.empty()) return false;
    *tag = parsed;
    return true;
}

int dTagSaveFile(int fd, const dSaveFileTag& tag) {
    const std::string text = dSaveFileTagText(tag);
    const int result = ::fsetxattr(fd, dSaveFileAttribute, text.data(), text.size(), 0);
    return result == 0 || errno == ENOTSUP ? 0 : errno;
}

int dUntagSaveFile(int fd) {
    const int result = ::fremovexattr(fd, dSaveFileAttribute);
    // ENODATA means that the tag is already gone, so untagging twice succeeds.
    return result == 0 || errno == ENOTSUP || errno == ENODATA ? 0 : errno;
}

int dReadSaveFileTag(int fd, dSaveFileTag* tag, bool* found) {
    *found = false;
    char text[kMaxTag];
    const ssize_t size = ::fgetxattr(fd, dSaveFileAttribute, text, sizeof text);
    // ERANGE means a value longer than kMaxTag, hence not ours. ENOTSUP is passed on, unlike in
    // dTagSaveFile, because dOpenSaveFile then relies on where the mark was kept.
    if (size < 0) return errno == ENODATA || errno == ERANGE ? 0 : errno;
    *found = dParseSaveFileTag(std::string(text, size_t(size)), tag);
    return 0;
}
