/*
 * Hands out format numbers by position in one growing list of names. Registering looks a name up
 * and appends it if new; the other two functions turn a number back into its name and its MIME
 * type. Entries are never removed, as that would renumber the later ones.
 */
#include "platform/clipboard/clipboard_format.h"

#include <vector>

#include "platform/settings/registry_tree.h"

namespace platform {
namespace {

/// Names in registration order: the name of format kFirstRegisteredFormat + i is entry i.
std::vector<std::string>& registered_names() {
    static std::vector<std::string> names;
    return names;
}

} // namespace

uint16_t RegisterClipboardFormat(const std::string& name) {
    if (name.empty()) return 0;
    std::vector<std::string>& names = registered_names();
    for (size_t i = 0; i < names.size(); ++i)
        if (SameRegistryName(names[i], name)) return uint16_t(kFirstRegisteredFormat + i);
    // 0xFFFF - 0xC000 is 0x3FFF, so 0x4000 names fit and the last gets 0xFFFF; one more would wrap
    // the 16-bit result.
    if (names.size() > size_t(0xFFFF - kFirstRegisteredFormat)) return 0;
    names.push_back(name);
    return uint16_t(kFirstRegisteredFormat + names.size() - 1);
}

std::string GetClipboardFormatName(uint16_t format) {
    const std::vector<std::string>& names = registered_names();
    if (format < kFirstRegisteredFormat || size_t(format - kFirstRegisteredFormat) >= names.size())
        return {};
    return names[format - kFirstRegisteredFormat];
}

QString ClipboardFormatMimeType(uint16_t format) {
    const std::string name = GetClipboardFormatName(format);
    if (name.empty()) return {};
    return QStringLiteral("application/x-tramlight-format;name=\"%1\"")
        .arg(QString::fromStdString(name));
}

} // namespace platform
