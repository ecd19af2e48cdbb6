/*
 * Keeps a GIF in memory as a doubly linked chain of pages and holds the links, page counts and
 * colour tables in step. add_page is where a page joins the chain, gets its parent and is counted;
 * delete_contents frees the chain and zeroes both counts. Copying a container clones each page by
 * its type and appends the clone through add_page, so the copy has links and counts of its own.
 * Both set_colormap methods go through replace_colormap first and record the table flag and size
 * only when it succeeds.
 */
#include "formats/gif/gif_image.h"

#include <atomic>
#include <cstring>
#include <new>

namespace {

/// The links get_page followed, for dGifPageLinksFollowed.
std::atomic<uint64_t> links_followed{0};

// A deep copy of map in *slot (replacing what was there); 0, -1000 or the copy's code.
int replace_colormap(dColormap*& slot, const dColormap& map) {
    // The copy is taken before the old one goes, so map may be the slot's own.
    auto* copy = new (std::nothrow) dColormap(map);
    // The old map goes before the new one is checked, so after either failure the slot is null and
    // the former table is lost.
    delete slot;
    slot = nullptr;
    if (!copy) return dErrNoMemory;
    if (int code = copy->error()) {
        delete copy;
        return code;
    }
    slot = copy;
    return dOk;
}

// The cast is unchecked: page_type must name the page's real class, or fields would be read that
// are not there.
template <class Page> dGifPage* clone_as(const dGifPage& page) {
    return new (std::nothrow) Page(static_cast<const Page&>(page));
}

// A copy of page by its type; null for a bare page or when memory runs out.
dGifPage* clone_page(const dGifPage& page) {
    switch (page.page_type()) {
    case dGifImagePage:
        return clone_as<dGifImageData>(page);
    case dGifPlainTextPage:
        return clone_as<dGifPlainTextExtension>(page);
    case dGifApplicationPage:
        return clone_as<dGifApplicationExtension>(page);
    case dGifCommentPage:
        return clone_as<dGifCommentExtension>(page);
    default:
        return nullptr;
    }
}

} // namespace

int dGifColorTableBits(int n) {
    int bits = 1;
    // For 5 entries the limit grows 2, 4, 8 and the loop stops at 3 bits. Zero or one entry gives
    // 1, and more than 256 still gives 8.
    while (bits < 8 && n > (1 << bits))
        ++bits;
    return bits;
}

dGifHeader::dGifHeader() {
    // The fourth byte is the terminating zero, so both fields are C strings.
    std::memcpy(signature, "GIF", 4);
    std::memcpy(version, "89a", 4);
}

// Pages ----------------------------------------------------------------------------------

void dGifPage::set_previous(dGifPage* p) {
    // Only the new neighbour is updated. A page linked here before keeps its own link to this one.
    previous_ = p;
    if (p) p->next_ = this;
}

void dGifPage::set_next(dGifPage* p) {
    next_ = p;
    if (p) p->previous_ = this;
}

dGifImageData::dGifImageData(const dGifImageData& other) : dGifPage(other), dBaseImage(other) {
    copy_fields_from(other);
}

dGifImageData& dGifImageData::operator=(const dGifImageData& other) {
    // Needed because copy_fields_from deletes this page's map before it looks at the other's.
    if (this == &other) return *this;
    dGifPage::operator=(other);
    dBaseImage::operator=(other);
    copy_fields_from(other);
    return *this;
}

dGifImageData::~dGifImageData() {
    delete colormap_;
}

void dGifImageData::copy_fields_from(const dGifImageData& other) {
    has_graphic_control = other.has_graphic_control;
    graphic_control = other.graphic_control;
    image_descriptor = other.image_descriptor;
    lzw_minimum_code_size = other.lzw_minimum_code_size;
    delete colormap_;
    colormap_ = nullptr;
    if (!other.colormap_) return;
    if (int code = replace_colormap(colormap_, *other.colormap_)) set_error(code);
}

int dGifImageData::set_dimension(int32_t width, int32_t height, unsigned char* data) {
    return set_image(width, height, data, data ? dReferenceBuffer : dCopyBuffer);
}

int dGifImageData::set_image(int32_t width, int32_t height, unsigned char* data, int mode) {
    image_descriptor.width = width;
    image_descriptor.height = height;
    return create(width, height, 8, data, mode);
}

int dGifImageData::set_colormap(const dColormap& map) {
    reset_error();
    if (int code = replace_colormap(colormap_, map)) return set_error(code);
    image_descriptor.local_color_table_flag = 1;
    // The size is rounded up to a power of two, the only sizes GIF can state: a map of 5 entries
    // gives 3 bits and a table of 8.
    image_descriptor.local_color_table_size = 1 << dGifColorTableBits(map.size());
    return dOk;
}

dGifApplicationExtension::dGifApplicationExtension() {
    std::memset(application_identifier, 0, sizeof application_identifier);
    std::memset(authentication_code, 0, sizeof authentication_code);
}

// Container ------------------------------------------------------------------------------

dGifImage::dGifImage(const dGifImage& other) : dStatusBase(), dMonitorBase(other) {
    copy_from(other);
}

dGifImage& dGifImage::operator=(const dGifImage& other) {
    if (this == &other) return *this;
    delete_contents();
    set_monitor_arg(other.monitor_arg());
    copy_from(other);
    return *this;
}

dGifImage::~dGifImage() {
    delete_contents();
}

void dGifImage::delete_contents() {
    // The chain is walked iteratively: a hostile file can hold hundreds of thousands of
    // pages.
    dGifPage* page = first_page_;
    while (page) {
        // The link is read first, since the page is gone after the delete.
        dGifPage* next = page->get_next();
        delete page;
        page = next;
    }
    first_page_ = last_page_ = nullptr;
    page_count_ = image_count_ = 0;
    delete colormap_;
    colormap_ = nullptr;
}

void dGifImage::copy_from(const dGifImage& other) {
    read_ops_ = other.read_ops_;
    header = other.header;
    logical_screen = other.logical_screen;
    loop_count = other.loop_count;
    for (const dGifPage* page = other.first_page_; page; page = page->get_next()) {
        // clone_page returns null for a bare page, which would be taken for lack of memory below.
        if (page->page_type() == dGifBarePage) continue;
        dGifPage* copy = clone_page(*page);
        // A page that fails is left out and the rest are still copied; the status tells that the
        // copy is incomplete.
        if (!copy) {
            set_error(dErrNoMemory);
            continue;
        }
        auto* frame = dynamic_cast<dGifImageData*>(copy);
        if (frame && frame->error()) {
            set_error(frame->error());
            delete copy;
            continue;
        }
        // The clone carries the source page's links. Passing null clears them in the clone alone
        // and leaves the source chain untouched.
        copy->set_previous(nullptr);
        copy->set_next(nullptr);
        add_page(copy);
    }
    if (other.colormap_) {
        if (int code = replace_colormap(colormap_, *other.colormap_)) set_error(code);
    }
}

int dGifImage::set_colormap(const dColormap& map) {
    reset_error();
    if (int code = replace_colormap(colormap_, map)) return set_error(code);
    logical_screen.global_color_table_flag = 1;
    logical_screen.global_color_table_size = 1 << dGifColorTableBits(map.size());
    return dOk;
}

void dGifImage::add_page(dGifPage* page) {
    if (!page) return;
    // Starting at the hint spares a walk over the whole chain; the loop moves on only when pages
    // were linked behind it by set_next directly.
    dGifPage* last = last_page_ ? last_page_ : first_page_;
    while (last && last->get_next())
        last = last->get_next();
    page->set_parent(this);
    // Cuts off pages that followed this one, so that one call adds one page and the count stays
    // right.
    page->set_next(nullptr);
    if (last)
        last->set_next(page);
    else {
        page->set_previous(nullptr);
        first_page_ = page;
    }
    last_page_ = page;
    ++page_count_;
    if (page->page_type() == dGifImagePage) ++image_count_;
}

dGifPage* dGifImage::get_page(int n) const {
    if (n < 0) return nullptr;
    dGifPage* page = first_page_;
    // Counted locally and added once, so the walk itself has no atomic operations. With two pages,
    // get_page(3) follows two links, the second one null, and returns null.
    uint64_t followed = 0;
    for (; page && n > 0; --n, ++followed)
        page = page->get_next();
    if (followed) links_followed.fetch_add(followed, std::memory_order_relaxed);
    return page;
}

uint64_t dGifPageLinksFollowed() {
    return links_followed.load(std::memory_order_relaxed);
}
