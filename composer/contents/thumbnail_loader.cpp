#include "composer/contents/thumbnail_loader.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <utility>

#include <QMetaObject>
#include <QThreadPool>

namespace {

/// Pictures larger than this are reduced once, when cached, to fit the largest cell.
constexpr int kReduceWidth = 320;
constexpr int kReduceHeight = 240;
constexpr float kCachedSide = 128.0f;

/// The picture as the list keeps it, from the file's full picture.
ContentsThumb Reduced(const QImage& picture) {
    ContentsThumb thumb{picture, picture.width(), picture.height()};
    if (thumb.width <= kReduceWidth && thumb.height <= kReduceHeight) return thumb;
    const float scale =
        std::min(kCachedSide / float(thumb.width), kCachedSide / float(thumb.height));
    if (scale < 1.0f)
        thumb.picture = picture.scaled(std::max(1, int(float(thumb.width) * scale)),
                                       std::max(1, int(float(thumb.height) * scale)),
                                       Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return thumb;
}

} // namespace

/// One folder visit's queue, shared by the loader and the task that reads it. Everything
/// in it is guarded by `lock`; the delivery runs on the window's thread only.
struct ContentsThumbnailLoader::Visit {
    struct Request {
        size_t index;
        std::string path;
    };

    Reader reader;
    Delivery deliver;
    QObject* receiver;

    std::mutex lock;
    std::deque<Request> queue;
    bool reading = false; ///< a task of the pool works through the queue
    bool dropped = false;

    bool isDropped() {
        const std::lock_guard<std::mutex> hold(lock);
        return dropped;
    }
    void drop() {
        const std::lock_guard<std::mutex> hold(lock);
        dropped = true;
        queue.clear();
    }

    /// The pool task: reads the queue's pictures one after the other until it is empty or
    /// the visit is dropped.
    static void Read(const std::shared_ptr<Visit>& visit) {
        for (;;) {
            Request request;
            {
                const std::lock_guard<std::mutex> hold(visit->lock);
                if (visit->dropped || visit->queue.empty()) {
                    visit->reading = false;
                    return;
                }
                request = std::move(visit->queue.front());
                visit->queue.pop_front();
            }
            const QImage picture =
                visit->reader(request.path, [&visit] { return visit->isDropped(); });
            // The reduction of a large photo takes a while too: not for a dropped visit.
            ContentsThumb thumb = visit->isDropped() ? ContentsThumb{} : Reduced(picture);
            // Posted under the lock, so that a drop, which the loader's end makes before its
            // receiver goes, is either seen here or comes after the call is queued (and the
            // receiver's end discards it).
            const std::lock_guard<std::mutex> hold(visit->lock);
            if (visit->dropped) {
                visit->reading = false;
                return;
            }
            QMetaObject::invokeMethod(
                visit->receiver,
                [visit, index = request.index, thumb = std::move(thumb)] {
                    if (!visit->isDropped()) visit->deliver(index, thumb);
                },
                Qt::QueuedConnection);
        }
    }
};

ContentsThumbnailLoader::ContentsThumbnailLoader(Reader reader, Delivery deliver)
    : reader_(std::move(reader)), deliver_(std::move(deliver)) {
    StartVisit();
}

ContentsThumbnailLoader::~ContentsThumbnailLoader() {
    visit_->drop();
}

void ContentsThumbnailLoader::StartVisit() {
    if (visit_) visit_->drop();
    visit_ = std::make_shared<Visit>();
    visit_->reader = reader_;
    visit_->deliver = deliver_;
    visit_->receiver = &receiver_;
}

void ContentsThumbnailLoader::Load(size_t index, const std::string& path) {
    {
        const std::lock_guard<std::mutex> hold(visit_->lock);
        visit_->queue.push_back({index, path});
        if (visit_->reading) return;
        visit_->reading = true;
    }
    QThreadPool::globalInstance()->start([visit = visit_] { Visit::Read(visit); });
}
