/*
 * Asks the X server for the keyboard's present state instead of waiting for Qt events. The
 * connection comes from Qt's X11 interface, the key code from a search of the server's keyboard
 * mapping, and the answer from one bit of the server's key map. Without XCB in the build the
 * answer is a constant false.
 */
#include "platform/messages/key_state.h"

#include <QGuiApplication>

#ifdef PLATFORM_HAS_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#endif

namespace platform {

#ifdef PLATFORM_HAS_XCB
namespace {

constexpr xcb_keysym_t kEscapeKeysym = 0xFF1B;

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <class Reply> using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

/// The first key code whose mapping holds the Escape key symbol; 0 when none does.
xcb_keycode_t escape_keycode(xcb_connection_t* connection) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    if (!setup || setup->max_keycode < setup->min_keycode) return 0;
    const uint8_t count = uint8_t(setup->max_keycode - setup->min_keycode + 1);
    // The request goes out and its reply is awaited in one expression, so this blocks for a round
    // trip; the reply is malloc memory, hence the freeing deleter.
    ReplyPtr<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, count), nullptr));
    if (!mapping || mapping->keysyms_per_keycode == 0) return 0;
    const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int length = xcb_get_keyboard_mapping_keysyms_length(mapping.get());
    // The symbols lie in one flat list, a fixed number for each key code. With 7 per code and a
    // first code of 8, index 9 gives 8 + 9 / 7 = 9.
    for (int i = 0; i < length; ++i)
        if (symbols[i] == kEscapeKeysym)
            return xcb_keycode_t(setup->min_keycode + i / mapping->keysyms_per_keycode);
    return 0;
}

} // namespace

bool IsEscapeKeyDown() {
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = gui ? gui->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return false;
    // The key code is looked up once per connection; keyboard layouts keep Escape in place.
    static xcb_connection_t* looked_up = nullptr;
    static xcb_keycode_t keycode = 0;
    if (looked_up != connection) {
        // A failed search is remembered as well: 0 stays until the connection changes, and every
        // call then returns false without asking the server.
        keycode = escape_keycode(connection);
        looked_up = connection;
    }
    if (keycode == 0) return false;
    ReplyPtr<xcb_query_keymap_reply_t> keymap(
        xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr));
    // The map holds one bit per key code, lowest bit first: code 9 is bit 1 of byte 1.
    return keymap && (keymap->keys[keycode / 8] & (1u << (keycode % 8)));
}
#else
bool IsEscapeKeyDown() {
    return false;
}
#endif

} // namespace platform
