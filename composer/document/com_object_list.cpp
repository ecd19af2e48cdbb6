/*
 * Keeps a stack of canvas objects as a list of pointers, with the topmost object at the front.
 * Saving, moving and flattening walk it from the back, bottom to top, while hit tests start at the
 * front so that the uppermost object wins. Positions given to callers count from the bottom, the
 * reverse of the list order.
 */
#include "composer/document/com_object_list.h"

#include <algorithm>
#include <memory>

#include "composer/document/com_image.h"
#include "composer/document/com_rect.h"
#include "platform/documents/archive.h"

using platform::CArchive;
using platform::CArchiveException;
using platform::CreateSerialObject;
using platform::CRuntimeClass;

const CRuntimeClass CComObList::runtimeClass{"CComObList", 0, &CreateSerialObject<CComObList>,
                                             &platform::CObject::runtimeClass};

namespace {

/// The fewest bytes one stored object takes (its class tag), so that a damaged count is
/// refused before anything is read for it.
constexpr uint64_t kMinStoredObjectBytes = 2;

} // namespace

void CComObList::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << int32_t(objects_.size());
        // Stored bottom to top, so that loading can push each object on the head and end with the
        // same order.
        for (auto it = objects_.rbegin(); it != objects_.rend(); ++it)
            ar.WriteObject(*it);
        return;
    }
    int32_t count = 0;
    ar >> count;
    if (count <= 0) return;
    // A count of 1000 needs at least 2000 bytes left. The test comes before the reserve, so that a
    // damaged count cannot cause a huge allocation.
    ar.EnsureAvailable(uint64_t(count) * kMinStoredObjectBytes);
    // Owns the objects until the whole list is read: an exception halfway frees them and leaves
    // the stack unchanged.
    std::vector<std::unique_ptr<CComDib>> loaded;
    loaded.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        // Each object counts the images its placement builds against the archive's budget
        // while it loads (CComDib::Serialize).
        std::unique_ptr<CComDib> object = ar.ReadObjectOf<CComDib>();
        // A stack never holds a null object.
        if (!object) throw CArchiveException(CArchiveException::badIndex);
        loaded.push_back(std::move(object));
    }
    for (auto& object : loaded)
        AddHead(object.release());
}

CComObList::const_iterator CComObList::find(const CComDib* object) const {
    return std::find(objects_.begin(), objects_.end(), object);
}

bool CComObList::Contains(const CComDib* object) const {
    return find(object) != objects_.end();
}

bool CComObList::InsertAbove(const CComDib* existing, CComDib* object) {
    auto at = find(existing);
    if (at == objects_.end()) return false;
    // Nearer the front is higher in the stack. When `existing` is not found, nothing is linked and
    // the object stays with the caller.
    objects_.insert(at, object);
    return true;
}

bool CComObList::InsertBelow(const CComDib* existing, CComDib* object) {
    auto at = find(existing);
    if (at == objects_.end()) return false;
    objects_.insert(std::next(at), object);
    return true;
}

bool CComObList::Remove(const CComDib* object) {
    auto at = find(object);
    if (at == objects_.end()) return false;
    // Unlinks without deleting; the object still has to be disposed of elsewhere.
    objects_.erase(at);
    return true;
}

CComDib* CComObList::GetAtPosition(int position) const {
    if (position < 0 || position >= GetCount()) return nullptr;
    // Position 0 is the bottom object, the last in the list.
    auto it = objects_.rbegin();
    std::advance(it, position);
    return *it;
}

CComDib* CComObList::Above(const CComDib* object) const {
    auto at = find(object);
    if (at == objects_.end() || at == objects_.begin()) return nullptr;
    return *std::prev(at);
}

CComDib* CComObList::Below(const CComDib* object) const {
    auto at = find(object);
    if (at == objects_.end() || std::next(at) == objects_.end()) return nullptr;
    return *std::next(at);
}

void CComObList::DeleteAll() {
    while (!objects_.empty()) {
        CComDib* object = objects_.front();
        // Unlinked before the delete, so that the list does not hold a pointer to a destroyed
        // object.
        objects_.pop_front();
        delete object;
    }
}

CComObList& CComObList::Copy(const CComObList& source) {
    // Copies pointers, not objects: both lists then name the same ones, so only one list may
    // delete them.
    if (&source != this) objects_ = source.objects_;
    return *this;
}

CComDib* CComObList::HitTest(dPoint point) const {
    for (CComDib* object : objects_) {
        RECT r;
        object->GetBoundRect(r);
        // Right and bottom are exclusive: a box from 10 to 20 takes x = 10..19, and x = 15 is
        // passed on as local 5.
        if (point.x < r.left || point.x >= r.right || point.y < r.top || point.y >= r.bottom)
            continue;
        if (object->HitTest(point.x - r.left, point.y - r.top)) return object;
    }
    return nullptr;
}

int CComObList::IndexOf(const CComDib* object) const {
    auto at = find(object);
    if (at == objects_.end()) return -1;
    // The inverse of GetAtPosition: of 4 objects, the front one gives 3.
    return GetCount() - 1 - int(std::distance(objects_.begin(), at));
}

RECT CComObList::GetBoundRect(std::vector<RECT>* rectangles) const {
    RECT all{0, 0, 0, 0};
    if (rectangles) rectangles->clear();
    for (CComDib* object : objects_) {
        RECT r;
        object->GetBoundRect(r);
        all = UnionRect(all, r);
        if (rectangles) rectangles->push_back(r);
    }
    return all;
}

int CComObList::MoveTo(const RECT& target, RECT* old_union) {
    const RECT from = GetBoundRect();
    // `old_union` is left unwritten when 0 is returned.
    if (IsRectEmpty(from) || from == target) return 0;
    for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) {
        // One shared offset keeps the spacing: with from.left = 10 and target.left = 15, an object
        // at 12 goes to 17. The target's size scales nothing.
        const dPoint at = (*it)->GetPosition();
        (*it)->MoveTo(at.x - from.left + target.left, at.y - from.top + target.top);
    }
    if (old_union) *old_union = from;
    return 1;
}

CComImage* CComObList::Flatten(bool trim) const {
    const RECT all = GetBoundRect();
    if (IsRectEmpty(all)) return nullptr;
    auto image = std::make_unique<CComImage>();
    if (!image->CreateImage(all.right - all.left, all.bottom - all.top)) return nullptr;
    FillObjectImage(*image, 0);
    // Bottom first, so that upper objects cover lower ones. The union's corner is the image's
    // origin: with all.left = 10, an object at 30 is drawn at 20.
    for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) {
        RECT b;
        (*it)->GetBoundRect(b);
        (*it)->CompositeOnto(*image, b.left - all.left, b.top - all.top, b.right - b.left,
                             b.bottom - b.top, 0, 0);
    }
    image->MoveTo(all.left, all.top);
    dPoint offset(0, 0);
    // The offset is added to the union's corner so that the remaining pixels keep their place on
    // the canvas.
    if (trim && image->TrimToOpaque(&offset))
        image->MoveTo(all.left + offset.x, all.top + offset.y);
    return image.release();
}

bool CComObList::Align(int mode) {
    if (mode < 0 || mode > 8 || objects_.size() < 2) return false;
    RECT ref;
    // The bottom object is the reference and stays put; the loop starts with the one above it.
    objects_.back()->GetBoundRect(ref);
    bool moved = false;
    for (auto it = std::next(objects_.rbegin()); it != objects_.rend(); ++it) {
        CComDib* object = *it;
        // GetPosition and MoveTo get the same flag, so both points refer to the same anchor.
        const bool centre = mode == 4;
        const dPoint now = object->GetPosition(centre);
        RECT b;
        object->GetBoundRect(b);
        const int32_t w = b.right - b.left;
        const int32_t h = b.bottom - b.top;
        dPoint to = now;
        // The modes form a 3 by 3 grid read row by row, from top left (0) to bottom right (8).
        // Modes 1, 3, 5 and 7 change one coordinate and keep the other: mode 5 with ref.right =
        // 200 and w = 50 gives x = 150.
        switch (mode) {
        case 0:
            to = dPoint(ref.left, ref.top);
            break;
        case 1:
            to.y = ref.top;
            break;
        case 2:
            to = dPoint(ref.right - w, ref.top);
            break;
        case 3:
            to.x = ref.left;
            break;
        case 4:
            to = dPoint((ref.left + ref.right) / 2, (ref.top + ref.bottom) / 2);
            break;
        case 5:
            to.x = ref.right - w;
            break;
        case 6:
            to = dPoint(ref.left, ref.bottom - h);
            break;
        case 7:
            to.y = ref.bottom - h;
            break;
        case 8:
            to = dPoint(ref.right - w, ref.bottom - h);
            break;
        }
        // Objects already in place are skipped, so the result is true only when one was given a
        // new position.
        if (to.x == now.x && to.y == now.y) continue;
        object->MoveTo(to.x, to.y, centre);
        moved = true;
    }
    return moved;
}
