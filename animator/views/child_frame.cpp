/*
 * Hosts one animation document in a vertical splitter, with the main view above and a frame view,
 * thumbnails or list, below. Changing the mode or the thumbnail size deletes the lower view and
 * builds another, while remake_frame_view carries selection, caret and focus across. The thumbnail
 * view talks to this window by messages, asking for its cell size while it is being constructed
 * and for a new pane height when it is resized. The menu commands lead to the same setters that
 * other callers use.
 */
#include "animator/views/child_frame.h"

#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include "animator/document/anm_doc.h"
#include "animator/res/anm_messages.h"
#include "animator/views/anm_format.h"
#include "animator/views/anm_list_view.h"
#include "animator/views/anm_player_clock.h"
#include "animator/views/anm_splitter_wnd.h"
#include "animator/views/anm_thumbnail_list_box.h"
#include "animator/views/anm_thumbnail_view.h"
#include "animator/views/anm_view.h"

// Level 1 stands for factor 2 and adds "(2" with the suffix, level -2 adds "(1/3" with it. Level 0
// and levels outside -3..3 leave the document title plain.
std::string ChildFrameTitle(const std::string& documentTitle, int zoomLevel) {
    const std::string x = LoadAnmString(IDS_ANM_ZOOM_SUFFIX);
    if (zoomLevel >= 1 && zoomLevel <= 3)
        return documentTitle + FormatText(" (%d%s)", zoomLevel + 1, x.c_str());
    if (zoomLevel <= -1 && zoomLevel >= -3)
        return documentTitle + FormatText(" (1/%d%s)", 1 - zoomLevel, x.c_str());
    return documentTitle;
}

CChildFrame::CChildFrame(CAnmDoc* doc, QWidget* parent, std::unique_ptr<AnmPlayerClock> clock)
    : QWidget(parent), m_doc(doc) {
    // Both handlers have to exist before create_frame_view runs, because the thumbnail view sends
    // its size request from its constructor.
    on_message(WM_ANM_ADJUSTUPPERPANE, [this](platform::WPARAM delta, platform::LPARAM) {
        return adjust_upper_pane(int(intptr_t(delta)));
    });
    on_message(WM_ANM_GETTHUMBNAILSIZE, [this](platform::WPARAM, platform::LPARAM) {
        return platform::LRESULT(m_thumbnailSize);
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The frame view must be a child of the splitter and the splitter a child of this window: the
    // thumbnail view looks for its message target exactly two levels up.
    m_splitter = new CAnmSplitterWnd(Qt::Vertical, this);
    m_splitter->setChildrenCollapsible(true);
    layout->addWidget(m_splitter);
    m_view = new CAnmView(m_splitter, std::move(clock));
    m_splitter->addWidget(m_view);
    m_splitter->setStretchFactor(0, 1);
    // Has to come before OnInitialUpdate below, which does nothing for a view without a document.
    if (m_doc) m_doc->AddView(m_view);
    create_frame_view();
    m_view->OnInitialUpdate();
    register_commands();
    UpdateTitle();
}

CChildFrame::~CChildFrame() = default;

// Builds the lower view for the current m_mode. m_frameWidget and m_frameView point to the same
// object, once as the widget for the splitter and once as the view for the document, so they are
// set and cleared together.
void CChildFrame::create_frame_view() {
    if (m_frameWidget) {
        // Leaves the document before a new frame view joins it.
        if (m_doc) m_doc->RemoveView(m_frameView);
        // Deleted at once, so the splitter holds only the main view and the new view becomes pane
        // 1.
        delete m_frameWidget;
        m_frameWidget = nullptr;
        m_frameView = nullptr;
    }
    if (m_mode == modeThumbnails) {
        auto* view = new CAnmThumbnailView(m_splitter);
        m_frameWidget = view;
        m_frameView = view;
        m_splitter->m_lock = 1;
    } else {
        auto* view = new CAnmListView(m_splitter);
        m_frameWidget = view;
        m_frameView = view;
        m_splitter->m_lock = 0;
    }
    m_splitter->addWidget(m_frameWidget);
    m_splitter->setStretchFactor(1, 0);
    if (m_doc) m_doc->AddView(m_frameView);
    m_frameView->OnUpdate(nullptr, kAnmHintInitial, nullptr);
    if (m_mode == modeThumbnails) {
        const int strip =
            static_cast<CAnmThumbnailView*>(m_frameWidget)->GetListBox()->GetStripHeight();
        // In a splitter 400 high with a handle of 4 and a strip of 90, total is 396 and the panes
        // get 306 and 90. If there is less room than the strip needs, total equals the strip and
        // the upper pane gets 0, not a negative size.
        const int total = std::max(m_splitter->height() - m_splitter->handleWidth(), strip);
        m_splitter->setSizes({total - strip, strip});
    }
}

// `delta` is the lower view's height minus its strip height. With panes of 300 and 120 and a strip
// of 90 it is 30, which gives 330 and 90. Neither pane goes below 0.
platform::LRESULT CChildFrame::adjust_upper_pane(int delta) {
    QList<int> sizes = m_splitter->sizes();
    if (sizes.size() < 2) return 0;
    const int upper = std::max(0, sizes[0] + delta);
    sizes[1] = std::max(0, sizes[1] - (upper - sizes[0]));
    sizes[0] = upper;
    m_splitter->setSizes(sizes);
    return 0;
}

void CChildFrame::remake_frame_view() {
    // Qt's hasFocus also counts the focus proxy, which in the thumbnail view is the strip.
    const bool wasActive = m_frameWidget && m_frameWidget->hasFocus();
    std::vector<AnmFrame*> selected;
    int caret = 0;
    if (m_doc) {
        // Read before create_frame_view deletes the view that holds them. Frames are kept as
        // pointers and looked up again afterwards, and those without a row are skipped.
        m_doc->GetSelectedFrames(selected, true);
        caret = m_doc->GetCaretIndex();
    }
    create_frame_view();
    if (wasActive) m_frameWidget->setFocus();
    if (!m_doc) return;
    for (AnmFrame* frame : selected)
        if (const int row = m_doc->GetFrameIndex(frame); row >= 0)
            m_frameView->SelectRow(row, true);
    m_frameView->SetCaretIndex(caret);
}

void CChildFrame::SetMode(int mode) {
    // An unchanged or unknown mode must not rebuild the view.
    if (mode == m_mode || (mode != modeThumbnails && mode != modeList)) return;
    m_mode = mode;
    remake_frame_view();
}

void CChildFrame::SetThumbnailSize(int size) {
    // The size can't be changed in list mode, so the last one chosen applies again when thumbnails
    // return.
    if (m_mode != modeThumbnails || size == m_thumbnailSize) return;
    if (size != 64 && size != 80 && size != 96 && size != 128) return;
    // Stored before the rebuild, because the new view asks for it while being constructed.
    m_thumbnailSize = size;
    remake_frame_view();
}

void CChildFrame::SetZoom(int level) {
    m_view->SetZoom(level);
    // The title takes the level from the view, so it stays right when SetZoom ignores a level out
    // of range.
    UpdateTitle();
}

void CChildFrame::UpdateTitle() {
    // "[*]" shows as "*" while the window is marked modified, and as nothing otherwise.
    setWindowTitle(QString::fromStdString(ChildFrameTitle(m_doc ? m_doc->GetTitle() : std::string(),
                                                          m_view->GetZoom())) +
                   "[*]");
}

void CChildFrame::UpdateModified() {
    // Setting the mark redraws the titles that show it even when it is unchanged.
    const bool modified = m_doc && m_doc->IsModified();
    if (modified != isWindowModified()) setWindowModified(modified);
}

void CChildFrame::register_commands() {
    on_command(ID_FRAME_BY_THUMBNAIL, [this] { SetMode(modeThumbnails); });
    on_command(ID_FRAME_BY_LIST, [this] { SetMode(modeList); });
    on_update(ID_FRAME_BY_THUMBNAIL,
              [this](platform::CCmdUI& ui) { ui.SetRadio(m_mode == modeThumbnails); });
    on_update(ID_FRAME_BY_LIST, [this](platform::CCmdUI& ui) { ui.SetRadio(m_mode == modeList); });
    static constexpr std::pair<uint32_t, int> kSizes[] = {{ID_THUMBNAIL_64, 64},
                                                          {ID_THUMBNAIL_80, 80},
                                                          {ID_THUMBNAIL_96, 96},
                                                          {ID_THUMBNAIL_128, 128}};
    for (const auto& [id, size] : kSizes) {
        // The size is copied into each handler, which runs long after the loop has ended.
        on_command(id, [this, size = size] { SetThumbnailSize(size); });
        on_update(id, [this, size = size](platform::CCmdUI& ui) {
            // Disabled in list mode, where SetThumbnailSize would ignore the command, though the
            // current size keeps its mark.
            ui.Enable(m_mode == modeThumbnails);
            ui.SetRadio(m_thumbnailSize == size);
        });
    }
    // Pairs commands with levels, not factors: zooming in by 3 is level 2, and zooming out by 4 is
    // level -3.
    static constexpr std::pair<uint32_t, int> kZooms[] = {
        {ID_ZOOM_ACTUAL, 0}, {ID_ZOOM_IN_2, 1},   {ID_ZOOM_IN_3, 2},  {ID_ZOOM_IN_4, 3},
        {ID_ZOOM_OUT_2, -1}, {ID_ZOOM_OUT_3, -2}, {ID_ZOOM_OUT_4, -3}};
    for (const auto& [id, level] : kZooms) {
        on_command(id, [this, level = level] { SetZoom(level); });
        on_update(id, [this, level = level](platform::CCmdUI& ui) {
            ui.SetRadio(m_view->GetZoom() == level);
        });
    }
}
