#pragma once
// Drags that the gallery starts: a template's path in the gallery's own drop format, and
// the runner that carries any drag out (Qt's drag loop; tests put their own in its place,
// as a platform without a window system has no drag loop to run).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QMimeData>

class QWidget;

/// The registered data formats of gallery drops: a template's path ("Vesk GDROP Format")
/// and a plain colour ("Vesk COLOR Format").
inline constexpr const char* kGalleryDropFormatName = "Vesk GDROP Format";
inline constexpr const char* kColorDropFormatName = "Vesk COLOR Format";

/// The MIME type under which a registered format travels.
QString ComGalleryFormatMime(const char* name);

/// The drag data of a template: its path and a terminating NUL, offered for copying.
std::unique_ptr<QMimeData> MakeGalleryDropData(const std::string& path);
/// The drag data of a colour: the 4-byte 0x00BBGGRR value, low byte first.
std::unique_ptr<QMimeData> MakeColorDropData(uint32_t colorref);

/// Runs a copy drag of `data` from `source`; returns the action the target took.
using ComDragRunner = std::function<Qt::DropAction(QWidget* source, std::unique_ptr<QMimeData>)>;
Qt::DropAction ComStartDrag(QWidget* source, std::unique_ptr<QMimeData> data);
/// Replaces the runner (an empty one restores Qt's drag loop).
void ComSetDragRunner(ComDragRunner runner);
