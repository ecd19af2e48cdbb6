#pragma once
// The paint tool's settings record and the table of its seventeen paint types: what each
// type is called, which button and picture stand for it on the Paint Tool bar, what kind
// of work a press does with it, and which of the bar's controls it uses.

#include <cstdint>

/// What a press of a paint type does.
enum ComPaintKind : int32_t {
    kPaintKindNone = 0,
    kPaintKindFreehand = 1,
    kPaintKindShape = 2,
    kPaintKindFill = 3,
    kPaintKindZoom = 4,
};

/// The paint types, as stored under "Paint Type".
enum ComPaintType : uint32_t {
    kPaintNone = 0,
    kPaintEraser = 1,
    kPaintFill = 2,
    kPaintFillTransparent = 3,
    kPaintZoom = 4,
    kPaintPen = 5,
    kPaintBrush = 6,
    kPaintAirBrush = 7,
    kPaintLine = 8,
    kPaintRect = 9,
    kPaintFilledRect = 10,
    kPaintRectInside = 11,
    kPaintRoundRect = 12,
    kPaintFilledRoundRect = 13,
    kPaintRoundRectInside = 14,
    kPaintEllipse = 15,
    kPaintFilledEllipse = 16,
    kPaintEllipseInside = 17,
    kPaintTypeCount = 18,
};

/// The settings a press works with: the bar fills the tool's part, the engine adds the
/// point and the colours.
struct CComPaintSettings {
    uint32_t type = 0;
    int32_t x = 0; ///< pressed point, document coordinates
    int32_t y = 0;
    uint8_t round = 0;        ///< the tip is round (else square)
    uint8_t soft = 0;         ///< the tip is soft
    int32_t size = 0;         ///< tip diameter or side, line width, document pixels
    int32_t transparency = 0; ///< 0..100
    int32_t tolerance = 0;    ///< 0..255, fills only
    uint32_t primary = 0;     ///< 0x00BBGGRR
    uint32_t secondary = 0;   ///< 0x00BBGGRR
};

/// One paint type as the bar and the engine see it.
struct ComPaintTool {
    uint32_t type;
    uint32_t button;    ///< control id of its button, also the id of its texts
    uint32_t icon;      ///< picture of its button
    const char* name;   ///< tool name in the status bar
    const char* prompt; ///< status-bar prompt of its button
    int32_t size_mode;  ///< mode of the brush size window
    bool transparency;  ///< uses the transparency controls
    bool tolerance;     ///< uses the tolerance controls
};

/// The tool of a type 1..17; null for any other value.
const ComPaintTool* FindPaintTool(uint32_t type);
/// The type whose button has this id; 0 for none.
uint32_t PaintTypeOfButton(uint32_t button);
/// The buttons of the bar in their rows, left to right.
inline constexpr uint32_t kPaintButtonRows[6][3] = {{2000, 2001, 2002}, {2003, 2004, 2005},
                                                    {2006, 2007, 0},    {2008, 2011, 2015},
                                                    {2016, 2017, 2018}, {2009, 2019, 2020}};

/// The kind of a press: freehand for 1, 5, 6, 7; fill for 2, 3; zoom for 4; shape for
/// 8..17; none otherwise.
ComPaintKind PaintKindOfType(uint32_t type);
/// The opacity of a transparency percentage: (100 - t) x 255 / 100, truncated.
int32_t AlphaOfTransparency(int32_t transparency);
