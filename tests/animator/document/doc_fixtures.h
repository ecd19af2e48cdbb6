/*
 * Gives document tests two recording views and helpers for real files. The frame view keeps its
 * caret and selection as frame pointers and turns them into rows through the document each time it
 * is asked. The main view notes the last image frame shown and counts the stop requests. Both cast
 * GetDocument() to CAnmDoc, so they have to be attached to such a document before use. TempFolder
 * supplies the paths that WriteBytes and ReadBytes work on.
 */
#pragma once
// Stand-ins for the animation document's views and helpers for files in a temporary folder.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "animator/document/anm_doc.h"
#include "animator/document/anm_frame_views.h"

namespace anm_test {

/// A frame view that keeps the selection as frames and loses it when the list is rebuilt.
class FakeFrameView : public CAnmFrameView {
  public:
    CAnmDoc* doc() const { return static_cast<CAnmDoc*>(GetDocument()); }
    int GetCaretIndex() const override {
        // The row is looked up on each call, so the caret follows its frame when rows move; a
        // caret that is not in the list counts as row 0.
        const int row = doc()->GetFrameIndex(caret);
        return row < 0 ? 0 : row;
    }
    AnmFrame* GetCaretFrame() const override { return doc()->GetFrameAt(GetCaretIndex()); }
    bool SetCaretIndex(int row) override {
        if (!doc()->GetFrameAt(row)) return false;
        caret = doc()->GetFrameAt(row);
        return true;
    }
    bool SelectRow(int row, bool select) override {
        // Row -1 stands for the whole list. The set is emptied first, so selecting leaves exactly
        // the document's current frames and deselecting leaves none.
        if (row == -1) {
            selected.clear();
            if (select) selected.insert(doc()->GetFrames().begin(), doc()->GetFrames().end());
            return true;
        }
        AnmFrame* frame = doc()->GetFrameAt(row);
        if (!frame) return false;
        if (select)
            selected.insert(frame);
        else
            selected.erase(frame);
        return true;
    }
    bool IsRowSelected(int row) const override {
        return selected.count(doc()->GetFrameAt(row)) > 0;
    }
    int GetSelectedFrames(std::vector<AnmFrame*>& frames, bool includeAttribute) const override {
        frames.clear();
        // Walking the document's list gives the frames in row order; the set itself is ordered by
        // address.
        for (AnmFrame* frame : doc()->GetFrames())
            if (selected.count(frame) && (includeAttribute || !frame->IsAttribute()))
                frames.push_back(frame);
        return int(frames.size());
    }
    void OnUpdate(platform::CView*, intptr_t hint, platform::CObject*) override {
        hints.push_back(int(hint));
        // Only the selection is dropped here; the caret stays and is looked up again at its next
        // use.
        if (hint == kAnmHintListChanged) selected.clear();
    }
    /// Selects exactly these frames.
    void Select(const std::vector<AnmFrame*>& frames) {
        selected = std::set<AnmFrame*>(frames.begin(), frames.end());
    }

    std::set<AnmFrame*> selected;
    AnmFrame* caret = nullptr;
    std::vector<int> hints;
};

/// A main view that records what the player was asked to show.
class FakeMainView : public CAnmMainView {
  public:
    void StopPlay() override { ++stops; }
    bool ShowFrameAt(int row) override { return show(GetAnm()->GetFrameAt(row)); }
    bool ShowImageFrame(int n) override {
        return show(GetAnm()->GetFrameAt(GetAnm()->GetImageFrameRow(n)));
    }
    bool ShowFrame(AnmFrame* frame) override { return show(frame); }
    bool ShowFirstFrame() override {
        return show(GetAnm()->GetFrameAt(GetAnm()->GetImageFrameRow(0)));
    }
    bool ShowLastFrame() override {
        const int n = GetAnm()->GetImageFrameCount();
        return show(GetAnm()->GetFrameAt(GetAnm()->GetImageFrameRow(n - 1)));
    }
    void OnUpdate(platform::CView*, intptr_t, platform::CObject*) override {}

    CAnmDoc* GetAnm() const { return static_cast<CAnmDoc*>(GetDocument()); }
    AnmFrame* shown = nullptr;
    int stops = 0;

  private:
    bool show(AnmFrame* frame) {
        // A refused request leaves the last shown frame in place, so the return value has to be
        // checked too.
        if (!frame || !frame->IsImage()) return false;
        shown = frame;
        return true;
    }
};

/// A temporary folder removed with the object.
class TempFolder {
  public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "anm-doc-XXXXXX").string();
        // mkdtemp writes the unique name over the X's in pattern, and the result is copied into
        // path_ before that buffer goes.
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        // With an error_code a failed removal is reported rather than thrown, since an exception
        // leaving a destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    // The temporary stream is closed at the end of the statement, so the file can be read straight
    // afterwards.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators skip no whitespace, so binary data arrives byte for byte; a file
    // that cannot be opened gives an empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

} // namespace anm_test
