#include "composer/shell/frame_placement.h"

#include <algorithm>
#include <string>

#include "platform/settings/settings_store.h"

namespace {

constexpr const char* kWindow = "Window";
constexpr const char* kBarState = "Window\\Bar State";
constexpr const char* kBarStateValue = "State";
/// A bar layout is a few kilobytes; anything far larger is not one of ours.
constexpr size_t kMaxBarStateHex = 1 << 20;
/// A stored window larger than this on either side is not one the frame ever had; taking
/// it would make the window system allocate gigabytes for the window's pixels.
constexpr int64_t kMaxWindowSide = 16384;

int32_t read_int(const char* name) {
    return int32_t(ReadAppRegistryDword(kWindow, name, 0, false));
}

void write_int(const char* name, int32_t value) {
    WriteAppRegistryDword(kWindow, name, uint32_t(value));
}

} // namespace

void StorePlacement(const platform::WindowPlacement& p) {
    WriteAppRegistryDword(kWindow, "Flags", p.flags);
    WriteAppRegistryDword(kWindow, "ShowCmd", p.show_command);
    write_int("MinPositionX", p.min_x);
    write_int("MinPositionY", p.min_y);
    write_int("MaxPositionX", p.max_x);
    write_int("MaxPositionY", p.max_y);
    write_int("NormalPositionLeft", p.normal_left);
    write_int("NormalPositionTop", p.normal_top);
    write_int("NormalPositionRight", p.normal_right);
    write_int("NormalPositionBottom", p.normal_bottom);
}

std::optional<platform::WindowPlacement> LoadStoredPlacement() {
    platform::WindowPlacement p;
    p.normal_left = read_int("NormalPositionLeft");
    p.normal_top = read_int("NormalPositionTop");
    p.normal_right = read_int("NormalPositionRight");
    p.normal_bottom = read_int("NormalPositionBottom");
    const int64_t width = int64_t(p.normal_right) - p.normal_left;
    const int64_t height = int64_t(p.normal_bottom) - p.normal_top;
    if (width <= 0 || height <= 0 || width > kMaxWindowSide || height > kMaxWindowSide)
        return std::nullopt;
    p.flags = ReadAppRegistryDword(kWindow, "Flags", 0, false);
    p.show_command = SW_SHOWNORMAL;
    p.min_x = read_int("MinPositionX");
    p.min_y = read_int("MinPositionY");
    p.max_x = read_int("MaxPositionX");
    p.max_y = read_int("MaxPositionY");
    return p;
}

uint32_t LoadStartShowCommand() {
    return ReadAppRegistryDword(kWindow, "ShowCmd", SW_SHOW, false);
}

void StoreBarState(const QByteArray& state) {
    WriteRegistryString(GetAppRegistryKey() + "\\" + kBarState, kBarStateValue,
                        state.toHex().toStdString());
}

QByteArray LoadBarState() {
    const std::string hex = ReadAppRegistryString(kBarState, kBarStateValue, "", false);
    if (hex.size() > kMaxBarStateHex) return {};
    return QByteArray::fromHex(QByteArray::fromStdString(hex));
}

namespace {

/// The room inside `available` for a client area with `frame` around it.
QRect client_room(const QRect& available, const QMargins& frame) {
    return available.marginsRemoved(frame);
}

} // namespace

QRect KeepOnScreen(const QRect& client, const QRect& available, const QMargins& frame) {
    const QRect room = client_room(available, frame);
    if (room.isEmpty()) return client;
    QRect kept(client.topLeft(), client.size().boundedTo(room.size()));
    kept.moveLeft(std::clamp(kept.left(), room.left(), room.right() + 1 - kept.width()));
    kept.moveTop(std::clamp(kept.top(), room.top(), room.bottom() + 1 - kept.height()));
    return kept;
}

QRect FirstPlacement(const QSize& wanted, const QRect& available, const QMargins& frame) {
    const QRect room = client_room(available, frame);
    if (room.isEmpty()) return QRect(available.topLeft(), wanted);
    // A larger screen gives a larger window: at least three quarters of the room each way,
    // as a desktop sizes a new window, and the whole canvas where the room allows.
    const QSize screen_share(room.width() * 3 / 4, room.height() * 3 / 4);
    QRect placed(QPoint(), wanted.expandedTo(screen_share).boundedTo(room.size()));
    placed.moveCenter(room.center());
    return placed;
}
