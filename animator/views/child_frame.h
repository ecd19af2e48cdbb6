#pragma once
// The window of one animation: the main view above and one frame view below (the
// thumbnail strip or the report list) in a splitter. It owns the choice between the two
// frame views, the thumbnail size, the zoom commands of the view and the window title with
// the zoom.

#include <QWidget>

#include <memory>
#include <string>

#include "platform/commands/command_router.h"
#include "platform/messages/message_bus.h"

class AnmPlayerClock;
class CAnmDoc;
class CAnmSplitterWnd;
class CAnmView;
class CAnmFrameView;

/// Command ids of the child frame's menu.
enum ChildFrameCommand : uint32_t {
    ID_FRAME_BY_LIST = 32775,
    ID_FRAME_BY_THUMBNAIL = 32776,
    ID_THUMBNAIL_64 = 32787,
    ID_THUMBNAIL_80 = 32788,
    ID_THUMBNAIL_96 = 32789,
    ID_THUMBNAIL_128 = 32790,
    ID_ZOOM_ACTUAL = 32797,
    ID_ZOOM_IN_2 = 32835,
    ID_ZOOM_IN_3 = 32836,
    ID_ZOOM_IN_4 = 32837,
    ID_ZOOM_OUT_2 = 32838,
    ID_ZOOM_OUT_3 = 32839,
    ID_ZOOM_OUT_4 = 32840,
};

/// The window title: the document's title, then " (%dx)" for zoom levels 1..3 with
/// level + 1, or " (1/%dx)" for -1..-3 with 1 - level; nothing for level 0.
std::string ChildFrameTitle(const std::string& documentTitle, int zoomLevel);

class CChildFrame : public QWidget, public platform::MessageTarget, public platform::CCmdTarget {
  public:
    enum Mode : int { modeThumbnails = 1, modeList = 2 };

    /// Makes the splitter with the view and the thumbnail strip for `doc`, both joined to
    /// the document and filled from it. The player runs on `clock` when given.
    explicit CChildFrame(CAnmDoc* doc, QWidget* parent = nullptr,
                         std::unique_ptr<AnmPlayerClock> clock = nullptr);
    ~CChildFrame() override;

    CAnmView* GetView() const { return m_view; }
    CAnmFrameView* GetFrameView() const { return m_frameView; }
    CAnmSplitterWnd* GetSplitter() const { return m_splitter; }
    int GetMode() const { return m_mode; }
    int GetThumbnailSize() const { return m_thumbnailSize; }

    /// Switches the frame view; the selection and the current frame are kept.
    void SetMode(int mode);
    /// In thumbnail mode: the strip is made anew at one of 64, 80, 96, 128.
    void SetThumbnailSize(int size);
    /// Sets the view's zoom level and the title.
    void SetZoom(int level);
    /// The document's title with the zoom, and the place of the modified mark.
    void UpdateTitle();
    /// Marks the title while the document holds unsaved changes.
    void UpdateModified();
    CAnmDoc* GetDocument() const { return m_doc; }

  private:
    void register_commands();
    /// Deletes the frame view and makes the one of the current mode.
    void create_frame_view();
    /// create_frame_view, keeping the selection, the current frame and the focus.
    void remake_frame_view();
    platform::LRESULT adjust_upper_pane(int delta);

    CAnmDoc* m_doc;
    CAnmSplitterWnd* m_splitter;
    CAnmView* m_view;
    CAnmFrameView* m_frameView = nullptr;
    QWidget* m_frameWidget = nullptr;
    int m_mode = modeThumbnails;
    int m_thumbnailSize = 80;
};
