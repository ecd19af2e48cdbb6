#pragma once
// Clipboard formats registered by name, as programs register their private formats: each
// name gets one 16-bit number for the life of the process, the same one every time it is
// asked for (names compare without regard to case), and travels as its own MIME type.

#include <QString>

#include <cstdint>
#include <string>

namespace platform {

/// The first number handed out; smaller numbers are the standard formats.
inline constexpr uint16_t kFirstRegisteredFormat = 0xC000;

/// The number of the format named `name`, registering it on first use; 0 for an empty name
/// or when every number is taken.
uint16_t RegisterClipboardFormat(const std::string& name);

/// The name a number was registered under; empty for an unknown number.
std::string GetClipboardFormatName(uint16_t format);

/// The MIME type that carries a registered format in clipboard and drag data; empty for an
/// unknown number.
QString ClipboardFormatMimeType(uint16_t format);

} // namespace platform
