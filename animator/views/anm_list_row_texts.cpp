/*
 * Builds the column texts for one row of the frame list. ListRowTexts chooses a builder by the
 * kind of frame, and the builder fills the array in place, leaving untouched columns empty. The
 * array index is the column number, so the order here has to match the column table of the list
 * view. Most wording and number formats come from the string table.
 */
#include "animator/views/anm_list_row_texts.h"

#include "animator/document/attribute_frame.h"
#include "animator/document/image_frame.h"
#include "animator/views/anm_format.h"

namespace {

std::string number(int value) {
    return std::to_string(value);
}

void attribute_texts(const AttributeFrame& frame, std::array<std::string, kAnmListColumns>& t) {
    t[0] = LoadAnmString(IDS_ANM_ATTRIBUTE_NAME);
    t[1] = FormatAnmString(IDS_ANM_SIZE_FORMAT, frame.GetWidth(), frame.GetHeight());
    const bool global = frame.HasGlobalPalette();
    // The palette and colour columns depend on the same flag, so a count appears only beside the
    // global palette.
    t[6] = LoadAnmString(global ? IDS_ANM_PALETTE_GLOBAL : IDS_ANM_PALETTE_LOCAL);
    t[7] = global ? number(frame.GetColormap().size()) : LoadAnmString(IDS_ANM_NO_COLORS);
}

void image_texts(const ImageFrame& frame, int row, std::array<std::string, kAnmListColumns>& t) {
    // Indexed by the disposal value. The mask where it is read keeps the index within the 4
    // entries, so a value of 5 would show the text of 1.
    static constexpr uint32_t kDisposals[4] = {IDS_ANM_DISPOSAL_NONE, IDS_ANM_DISPOSAL_LEAVE,
                                               IDS_ANM_DISPOSAL_ERASE, IDS_ANM_DISPOSAL_PREVIOUS};
    t[0] = FrameLabel(row, frame.GetName());
    t[1] = FormatAnmString(IDS_ANM_SIZE_FORMAT, frame.GetWidth(), frame.GetHeight());
    t[2] = PositionText(frame.GetLeft(), frame.GetTop());
    // Shown as ten times the stored value: 7 appears as 70.
    t[3] = number(frame.GetDelay() * 10);
    t[4] = LoadAnmString(kDisposals[frame.GetDisposal() & 3]);
    t[5] = frame.IsTransparent() ? number(frame.GetTransparentIndex())
                                 : LoadAnmString(IDS_ANM_TRANSPARENCY_NONE);
    const bool local = frame.HasLocalPalette();
    t[6] = LoadAnmString(local ? IDS_ANM_PALETTE_LOCAL : IDS_ANM_PALETTE_GLOBAL);
    // Filled by GetPalette, whose result is the number shown; it is called only for a local
    // palette.
    dColormap colormap;
    t[7] = local ? number(frame.GetPalette(colormap)) : LoadAnmString(IDS_ANM_NO_COLORS);
    t[8] = LoadAnmString(frame.IsInterlaced() ? IDS_ANM_INTERLACE_ON : IDS_ANM_INTERLACE_OFF);
}

} // namespace

std::string PositionText(int left, int top) {
    // A negative number brings its own minus, so only the plus is passed as text. The format must
    // take string, integer, string, integer in this order.
    return FormatAnmString(IDS_ANM_POSITION_FORMAT, left >= 0 ? "+" : "", left, top >= 0 ? "+" : "",
                           top);
}

std::string FrameLabel(int row, const std::string& name) {
    // The name goes in as a C string because FormatText hands its arguments to snprintf, which
    // cannot take a std::string.
    return FormatText("%d: %s", row, name.c_str());
}

std::array<std::string, kAnmListColumns> ListRowTexts(const AnmFrame& frame, int row) {
    std::array<std::string, kAnmListColumns> texts;
    // Each cast relies on the kind test before it. A frame of no kind tested here gives a row of
    // empty texts.
    if (frame.IsAttribute())
        attribute_texts(static_cast<const AttributeFrame&>(frame), texts);
    else if (frame.IsImage())
        image_texts(static_cast<const ImageFrame&>(frame), row, texts);
    else if (frame.IsComment())
        texts[0] = FrameLabel(row, LoadAnmString(IDS_ANM_COMMENT_NAME));
    return texts;
}
