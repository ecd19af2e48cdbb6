#pragma once
// Reads the pictures of the file list's cells away from the window's thread: a folder of
// large photos decodes for seconds, and the window must go on answering clicks meanwhile.
// Each folder visit has its own queue, read one picture after the other by a task of Qt's
// global thread pool; each picture comes back to the window's thread by a queued call. A
// new visit or the loader's end drops what the visit still waits for: a picture read for
// an earlier visit is never handed over, and nothing waits for a read under way.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include <QImage>
#include <QObject>

#include "composer/contents/contents_services.h"

/// A cell's picture as the list keeps it: reduced to fit the largest cell when it is larger
/// than 320 by 240, with its full size beside it for the tooltip.
struct ContentsThumb {
    QImage picture; ///< null when the file could not be read
    int width = 0;  ///< the picture's full size before reduction
    int height = 0;
};

class ContentsThumbnailLoader {
  public:
    /// Reads a picture file whole (see `ContentsServices::read_picture`).
    using Reader = ContentsServices::ReadPictureFn;
    /// Takes a picture of the current visit on the loader's thread: the entry index it was
    /// asked for and the picture.
    using Delivery = std::function<void(size_t index, ContentsThumb thumb)>;

    ContentsThumbnailLoader(Reader reader, Delivery deliver);
    /// Drops the current visit without waiting for its read under way.
    ~ContentsThumbnailLoader();
    ContentsThumbnailLoader(const ContentsThumbnailLoader&) = delete;
    ContentsThumbnailLoader& operator=(const ContentsThumbnailLoader&) = delete;

    /// Starts a new visit: the pictures asked for before are dropped.
    void StartVisit();
    /// Asks for the picture of an entry of the current visit; it is delivered later, once.
    void Load(size_t index, const std::string& path);

  private:
    struct Visit;

    Reader reader_;
    Delivery deliver_;
    /// Where the pictures come back: the loader's own object on the window's thread, whose
    /// end discards the calls still queued for it.
    QObject receiver_;
    std::shared_ptr<Visit> visit_;
};
