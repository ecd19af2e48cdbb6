#pragma once
// The changed document rectangles of a canvas view that are not yet rendered. A new
// rectangle merges into the first recorded one it overlaps (which is not compared with the
// others again), or else goes to the head of the list, so entries may overlap.

#include <list>

#include "core/model/dib_types.h"

class DirtyList {
  public:
    void Add(const RECT& rect);
    /// Removes the head entry into `rect`; false when the list is empty.
    bool PopHead(RECT& rect);
    void Clear() { entries_.clear(); }
    bool empty() const { return entries_.empty(); }
    const std::list<RECT>& entries() const { return entries_; }

  private:
    std::list<RECT> entries_;
};
