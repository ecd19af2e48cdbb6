// The animation wizard's frames: the chosen files read into a new animation, aligned by one
// placement, on a screen fitted to them, with one delay and the repetition.

#include "animator/document/anm_doc.h"
#include "animator/document/anm_wizard_params.h"
#include "animator/document/attribute_frame.h"
#include "animator/document/image_frame.h"

namespace {

constexpr int kMaxWizardLoopCount = 65535;

} // namespace

bool CAnmDoc::BuildWizardFrames(const CAnmWizardParams& params) {
    if (params.listChanged) {
        ApplyAttributePreferences();
        NewFrames loaded;
        // A file that cannot be read is passed over: the wizard builds from what it can.
        for (size_t i = 0; i < params.paths.size(); ++i) {
            LoadFileFrames(params.paths[i], loaded);
            if (params.progress) params.progress(int(i));
        }
        std::vector<AnmFrame*> list;
        for (auto& frame : loaded)
            list.push_back(frame.release());
        InsertFrames(list, nullptr, false);
    }
    PlaceFrames(m_frames, params.placement);
    // The wizard's screen always fits its frames; what it fitted is no step to undo.
    const bool autoSize = m_attribute->IsAutoSize();
    m_attribute->SetAutoSize(true);
    AutoSizeScreen();
    DiscardUndoActions();
    m_attribute->SetAutoSize(autoSize);

    m_attribute->SetInfinite(params.loopForever);
    if (params.loopCount >= 1 && params.loopCount <= kMaxWizardLoopCount)
        m_attribute->SetLoopCount(params.loopCount);
    for (AnmFrame* frame : m_frames)
        if (frame->IsImage()) static_cast<ImageFrame*>(frame)->SetDelay(params.delayMs / 10);
    return GetImageFrameCount() > 0;
}
