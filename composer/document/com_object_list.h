#pragma once
// The list that holds canvas objects everywhere in the composer: the document's stack and
// selection, the stacks kept by undo actions, the objects of clipboard data. The head is
// the top-most object, the tail the bottom-most; drawing and writing go from the tail up,
// hit tests from the head down. A position "from the bottom" counts 0 at the tail.
//
// A list does not own its objects: the document's stack deletes them with `DeleteAll`,
// while a selection or an undo copy only refers to objects of the stack.

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "composer/document/com_dib.h"
#include "core/model/dib_types.h"
#include "platform/documents/serial_object.h"

class CComImage;
class CComTexture;
namespace platform {
class CFile;
}

/// What reading a document file tells besides its objects.
struct MifReadInfo {
    /// The size of the stored canvas page; (0, 0) when it did not decode.
    dSize canvas_size{0, 0};
    /// Why the reading failed, in words for the user; empty on success.
    std::string error;
};

class CComObList : public platform::CObject {
  public:
    static const platform::CRuntimeClass runtimeClass;
    using Nodes = std::list<CComDib*>;
    using iterator = Nodes::iterator;
    using const_iterator = Nodes::const_iterator;

    CComObList() = default;
    CComObList(const CComObList&) = delete;
    CComObList& operator=(const CComObList&) = delete;

    const platform::CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
    /// Storing: the object count (int32), then each object from the bottom up with its class
    /// tag. Loading restores that order with the first object read at the bottom; only
    /// canvas objects are accepted, and a failed load adds nothing to the list.
    void Serialize(platform::CArchive& ar) override;

    bool IsEmpty() const { return objects_.empty(); }
    int GetCount() const { return int(objects_.size()); }
    /// Top-most and bottom-most object; null for an empty list.
    CComDib* GetHead() const { return objects_.empty() ? nullptr : objects_.front(); }
    CComDib* GetTail() const { return objects_.empty() ? nullptr : objects_.back(); }
    void AddHead(CComDib* object) { objects_.push_front(object); }
    void AddTail(CComDib* object) { objects_.push_back(object); }
    /// Puts `object` directly above (toward the head) or below `existing`; false, with
    /// nothing added, when `existing` is not in the list.
    bool InsertAbove(const CComDib* existing, CComDib* object);
    bool InsertBelow(const CComDib* existing, CComDib* object);
    /// Takes the object's node out of the list; false when it is not there.
    bool Remove(const CComDib* object);
    /// Empties the list without deleting the objects.
    void RemoveAll() { objects_.clear(); }
    bool Contains(const CComDib* object) const;
    /// The object at a position counted from the bottom; null outside the list.
    CComDib* GetAtPosition(int position) const;
    /// The objects directly above and below `object`; null at either end or when it is not
    /// in the list.
    CComDib* Above(const CComDib* object) const;
    CComDib* Below(const CComDib* object) const;

    /// From the head (top) to the tail (bottom).
    iterator begin() { return objects_.begin(); }
    iterator end() { return objects_.end(); }
    const_iterator begin() const { return objects_.begin(); }
    const_iterator end() const { return objects_.end(); }
    /// From the tail (bottom) to the head (top).
    auto rbegin() const { return objects_.rbegin(); }
    auto rend() const { return objects_.rend(); }

    /// Deletes every object, from the head on, and leaves the list empty.
    void DeleteAll();
    /// Makes this list hold the source's objects in the same order (shared, not copied).
    CComObList& Copy(const CComObList& source);
    /// The top-most object whose bounding rectangle holds the point and whose own hit test
    /// is true there; null when there is none.
    CComDib* HitTest(dPoint point) const;
    /// The object's position from the bottom; -1 when the list does not hold it.
    int IndexOf(const CComDib* object) const;
    /// The union of the objects' bounding rectangles (empty ones do not count; an empty
    /// list gives an empty rectangle). With `rectangles`, each object's rectangle is added
    /// too, the top-most object's first.
    RECT GetBoundRect(std::vector<RECT>* rectangles = nullptr) const;
    /// Moves the objects as one group so that their union's top-left lands on the target's
    /// top-left (its size is not used): 0, with nothing moved, when the union is empty or
    /// equals the target; otherwise 1, with the old union in `old_union` when given.
    int MoveTo(const RECT& target, RECT* old_union = nullptr);
    /// A new picture object showing every object of the list as drawn, over transparent
    /// black, placed where they lie; with `trim` cut to its non-transparent pixels, which
    /// stay in place. Null for an empty list or when the image cannot be made.
    CComImage* Flatten(bool trim) const;
    /// Aligns every object to the bottom-most one: 0 top left, 1 top, 2 top right, 3 left,
    /// 4 centre, 5 right, 6 bottom left, 7 bottom, 8 bottom right. True when any object
    /// moved; other modes move nothing.
    bool Align(int mode);

    /// Reads a document file's objects into the list (its former objects are dropped from
    /// it, not deleted) and, when asked, its background (null when the file stores none).
    /// A non-empty `logo_text` becomes the text of every logo. False, with the list and the
    /// background untouched and the reason in `info`, for a file that is no document or a
    /// page that cannot be read.
    bool ReadMif(platform::CFile& file, std::unique_ptr<CComTexture>* background,
                 const char* logo_text, MifReadInfo* info = nullptr);
    /// Writes a document file of the list's objects, the background (a white colour when
    /// null) and the canvas image (adopted). True exactly when every page was written.
    bool WriteMif(platform::CFile& file, const CComTexture* background,
                  dDirectImage* canvas_image) const;

  private:
    const_iterator find(const CComDib* object) const;

    Nodes objects_;
};
