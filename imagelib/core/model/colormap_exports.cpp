/*
 * Builds colormaps for callers and copies entries between them and the two palette record layouts.
 * The creators hand back heap objects, to be released through the destroy functions, and report
 * failure as null. Two templates hold the shared copying loops; the overloads pass them a lambda
 * that knows the record's channel order.
 */
#include "core/model/colormap_exports.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <tuple>

namespace {

// A new colormap whose construction did not fail, or null.
template <class Map, class... Args> Map* checked_new(Args&&... args) {
    auto* map = new (std::nothrow) Map(static_cast<Args&&>(args)...);
    // The nothrow new covers the object itself; a failed entry array shows only in the status, so
    // it is checked here.
    if (map && map->error()) {
        delete map;
        return nullptr;
    }
    return map;
}

template <class Entry, class Channels>
int set_entries(dColormap* map, const Entry* e, int n, Channels channels) {
    // Only plain maps are accepted: dRGBNNNColormap and dRGB884Colormap compute an index by
    // formula, which rewritten entries would no longer match.
    if (!map || map->type() != dPlainColormapType || !e || n < 1) return dErrInvalidArg;
    if (map->size() < n) {
        int rc = map->set_size(n);
        if (rc != n) return rc;
    }
    for (int j = 0; j < n; ++j) {
        // Reserved slots are skipped, not shifted: with the system colours held, e[0] to e[9] are
        // dropped and e[10] lands in entry 10.
        if (!map->settable(j)) continue;
        auto [r, g, b] = channels(e[j]);
        map->set_color(j, r, g, b, 255);
    }
    return dOk;
}

template <class Entry, class Fill>
int get_entries(Entry* out, int len, const dColormap* map, Fill fill) {
    if (!map) return dErrInvalidArg;
    if (!out || len < 1) return map->set_error(dErrInvalidArg);
    map->reset_error();
    // Clearing first leaves zeros for unassigned entries and for places past the map's end: 16
    // entries copied into 256 leave the last 240 zero.
    std::memset(out, 0, sizeof(Entry) * size_t(len));
    for (int j = 0; j < std::min(map->size(), len); ++j)
        if ((*map)[j].id != -1) fill(out[j], (*map)[j]);
    return dOk;
}

} // namespace

dColormap* dCreateColormap() {
    return new (std::nothrow) dColormap;
}
dColormap* dCreateColormap(int n) {
    return checked_new<dColormap>(n);
}

dColormap* dCreateColormap(const dColormap* src) {
    return src ? checked_new<dColormap>(*src) : dCreateColormap();
}

dRGBNNNColormap* dCreateRGBNNNColormap(int levels) {
    return checked_new<dRGBNNNColormap>(levels, 0);
}

dRGBNNNColormap* dCreateRGBNNNColormap(const dRGBNNNColormap* src) {
    return src ? checked_new<dRGBNNNColormap>(*src) : checked_new<dRGBNNNColormap>(6, 0);
}

dRGB884Colormap* dCreateRGB884Colormap() {
    return checked_new<dRGB884Colormap>();
}

dRGB884Colormap* dCreateRGB884Colormap(const dRGB884Colormap* src) {
    return src ? checked_new<dRGB884Colormap>(*src) : dCreateRGB884Colormap();
}

void dDestroyColormap(dColormap* map) {
    delete map;
}
void dDestroyRGBNNNColormap(dRGBNNNColormap* map) {
    delete map;
}
void dDestroyRGB884Colormap(dRGB884Colormap* map) {
    delete map;
}

int dSetColormapEntries(dColormap* map, const PALETTEENTRY* e, int n) {
    return set_entries(map, e, n, [](const PALETTEENTRY& p) {
        return std::tuple<int, int, int>(p.peRed, p.peGreen, p.peBlue);
    });
}

int dSetColormapEntries(dColormap* map, const RGBQUAD* e, int n) {
    return set_entries(map, e, n, [](const RGBQUAD& q) {
        return std::tuple<int, int, int>(q.rgbRed, q.rgbGreen, q.rgbBlue);
    });
}

int dGetColormapEntries(PALETTEENTRY* out, int len, const dColormap* map) {
    return get_entries(out, len, map, [](PALETTEENTRY& p, const dColorPacket& c) {
        p = {c.r, c.g, c.b, PC_NOCOLLAPSE};
    });
}

int dGetColormapEntries(RGBQUAD* out, int len, const dColormap* map) {
    return get_entries(out, len, map, [](RGBQUAD& q, const dColorPacket& c) {
        // Blue comes first in RGBQUAD, so the channels go in reversed.
        q = {c.b, c.g, c.r, 0};
    });
}
