/*
 * Reads a toolbar resource from the Qt resources and turns its bytes into a ToolBarResource. The
 * parser checks the length twice, for the header and then for the entries, because word does no
 * bounds check of its own.
 */
#include "toolkit/toolbar/toolbar_resource.h"

#include <QFile>

namespace {

uint16_t word(std::span<const uint8_t> bytes, size_t index) {
    return uint16_t(bytes[2 * index] | bytes[2 * index + 1] << 8);
}

} // namespace

std::optional<ToolBarResource> ParseToolBarResource(std::span<const uint8_t> bytes) {
    if (bytes.size() < 8) return std::nullopt;
    ToolBarResource resource;
    resource.version = word(bytes, 0);
    resource.image_width = word(bytes, 1);
    resource.image_height = word(bytes, 2);
    const size_t count = word(bytes, 3);
    // A count of 3 needs 8 + 2 * 3 = 14 bytes; bytes beyond that are ignored.
    if (bytes.size() < 8 + 2 * count) return std::nullopt;
    if (resource.image_width < 1 || resource.image_width > 256 || resource.image_height < 1 ||
        resource.image_height > 256)
        return std::nullopt;
    for (size_t i = 0; i < count; ++i)
        resource.commands.push_back(word(bytes, 4 + i));
    return resource;
}

std::optional<ToolBarResource> LoadToolBarResource(uint16_t id) {
    QFile file(QStringLiteral(":/toolbars/%1.bin").arg(id));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // The cap leaves room for (65536 - 8) / 2 = 32764 entries.
    const QByteArray bytes = file.read(64 * 1024);
    return ParseToolBarResource(
        std::span(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())));
}
