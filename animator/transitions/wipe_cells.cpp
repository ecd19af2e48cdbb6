/*
 * Cuts a screen into n rectangles and orders them as a wipe uncovers them. Strips and nested rings
 * are cut directly, while the spiral and the mosaic first lay out horizontal bands and then draw
 * cells from them. WipeCells checks its arguments before it calls a helper, so the helpers divide
 * and index without testing. Each layout is built in one direction, and reversing or shuffling
 * comes last.
 */
#include "animator/transitions/wipe_cells.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "core/model/crt_random.h"

namespace {

// The lengths of `length` split into k parts, the first length mod k one longer.
std::vector<int> split(int length, int k) {
    // A length of 10 in 3 parts gives 4, 3, 3. A length below k gives empty parts at the end: 2 in
    // 3 parts gives 1, 1, 0.
    std::vector<int> parts(size_t(k), length / k);
    for (int i = 0; i < length % k; ++i)
        ++parts[size_t(i)];
    return parts;
}

std::vector<WipeCell> strips(int width, int height, int n, bool rows) {
    std::vector<WipeCell> cells;
    int at = 0;
    for (int span : split(rows ? height : width, n)) {
        cells.push_back(rows ? WipeCell{0, at, width, at + span}
                             : WipeCell{at, 0, at + span, height});
        at += span;
    }
    return cells;
}

// A one-pixel-thick screen: the cells along the long side, ordered from the middle out.
std::vector<WipeCell> line_order(int width, int height, int n) {
    const std::vector<WipeCell> line = strips(width, height, n, width == 1);
    std::deque<WipeCell> order{line[0]};
    // For n = 7 front is 4, so the first loop leaves 4 3 2 1 0. Cells 5 and 6 then go in at places
    // 0 and 2, which ends as 5 4 6 3 2 1 0.
    const int front = (n + 1) / 2;
    for (int i = 1; i <= front && i < n; ++i)
        order.push_front(line[size_t(i)]);
    size_t slot = 0;
    for (int i = front + 1; i < n; ++i) {
        order.insert(order.begin() + std::ptrdiff_t(std::min(slot, order.size())), line[size_t(i)]);
        slot += 2;
    }
    return {order.begin(), order.end()};
}

using Band = std::deque<WipeCell>;

// Horizontal bands of grid cells, overlapping by a row so that rounding leaves no gap.
std::vector<Band> bands(int width, int height, int n) {
    // The number of bands m follows the square root of n: height 99 and n = 9 give s = 3, rows =
    // 33 and m = 3.
    const float s = std::sqrt(float(n));
    const int rows = int(std::ceil(float(height) / s));
    const int m = int(std::ceil(float(height) / float(rows)));
    const int q = height / m;
    int remainder = height % m;
    std::vector<Band> out(static_cast<size_t>(m));
    int top = 0;
    for (int b = 0; b < m; ++b) {
        int extra = 0;
        if (b > 0) top += q;
        if (remainder > 0) {
            if (b > 0) ++top;
            extra = 1;
            --remainder;
        }
        // The added 1 is the overlapping row. Height 99 in three bands gives 0 to 34, 33 to 67 and
        // 66 to 100, bottoms exclusive, so the last band passes the screen's edge by one row when
        // m divides the height.
        const int bottom = top + q + 1 + extra;
        const int count = n / m + (b < n % m ? 1 : 0);
        if (count == 0) continue;
        int left = 0;
        for (int span : split(width, count)) {
            out[size_t(b)].push_back({left, top, left + std::max(span, 1), bottom});
            left += span;
        }
    }
    return out;
}

void drop_empty(std::vector<Band>& list) {
    std::erase_if(list, [](const Band& band) { return band.empty(); });
}

// Peels the grid from the outside: top band rightwards, last cells downwards, bottom band
// leftwards, first cells upwards. Three bands of three, numbered row by row, come out as 0 1 2 5 8
// 7 6 3 4. Empty bands are dropped after each side because front, back and the pops need a cell to
// be there.
std::vector<WipeCell> spiral(int width, int height, int n) {
    std::vector<Band> list = bands(width, height, n);
    std::vector<WipeCell> order;
    drop_empty(list);
    while (!list.empty()) {
        for (const WipeCell& p : list.front())
            order.push_back(p);
        list.front().clear();
        drop_empty(list);
        for (Band& band : list) {
            order.push_back(band.back());
            band.pop_back();
        }
        drop_empty(list);
        if (!list.empty()) {
            order.insert(order.end(), list.back().rbegin(), list.back().rend());
            list.back().clear();
        }
        drop_empty(list);
        for (auto band = list.rbegin(); band != list.rend(); ++band) {
            order.push_back(band->front());
            band->pop_front();
        }
        drop_empty(list);
    }
    return order;
}

// Joins the bands in pairs, starts group g at its cell 2g modulo its size, then deals one cell per
// group in turn from the last group to the first. Three bands of three give groups 0 1 2 3 4 5 and
// 8 6 7, dealt as 0 8 1 6 2 7 3 4 5.
std::vector<WipeCell> mosaic(int width, int height, int n) {
    const std::vector<Band> list = bands(width, height, n);
    std::vector<std::vector<WipeCell>> groups;
    for (size_t b = 0; b < list.size(); b += 2) {
        std::vector<WipeCell> group(list[b].begin(), list[b].end());
        if (b + 1 < list.size()) group.insert(group.end(), list[b + 1].begin(), list[b + 1].end());
        if (!group.empty()) {
            const size_t start = (2 * groups.size()) % group.size();
            std::rotate(group.begin(), group.begin() + std::ptrdiff_t(start), group.end());
        }
        groups.push_back(std::move(group));
    }
    std::vector<size_t> next(groups.size(), 0);
    std::vector<WipeCell> order;
    if (groups.empty() || groups[0].empty()) return order;
    order.push_back(groups[0][0]);
    next[0] = 1;
    for (bool gave = true; gave;) {
        gave = false;
        for (size_t g = groups.size(); g-- > 0;) {
            if (next[g] >= groups[g].size()) continue;
            order.push_back(groups[g][next[g]++]);
            gave = true;
        }
    }
    return order;
}

WipeCell at_least_one(WipeCell p) {
    if (p.right <= p.left) p.right = p.left + 1;
    if (p.bottom <= p.top) p.bottom = p.top + 1;
    return p;
}

// One step inwards on one axis: the step from both sides, the remainder one pixel at a time
// from the near side first.
void shrink(int& low, int& high, int step, int& remainder) {
    low += step;
    high -= step;
    if (remainder > 0) {
        ++low;
        if (--remainder > 0) {
            --high;
            --remainder;
        }
    }
    if (low >= high) high = low + 1;
}

std::vector<WipeCell> cell_rectangles(int width, int height, int n) {
    // Each of the k - 1 outer rings gives four cells and the core gives the remaining one to four,
    // so the total is n: for n = 6, k is 2 and the cells are 4 + 2.
    const int k = (n + 3) / 4;
    const int stepX = std::max(1, width / (2 * k)), stepY = std::max(1, height / (2 * k));
    int remX = width % (2 * k), remY = height % (2 * k);
    std::vector<WipeCell> rings{{0, 0, width, height}};
    for (int j = 1; j < k; ++j) {
        WipeCell r = rings.back();
        shrink(r.top, r.bottom, stepY, remY);
        shrink(r.left, r.right, stepX, remX);
        r.left = std::clamp(r.left, 0, width);
        r.right = std::clamp(r.right, 0, width);
        r.top = std::clamp(r.top, 0, height);
        r.bottom = std::clamp(r.bottom, 0, height);
        rings.push_back(r);
    }
    std::vector<WipeCell> order;
    for (int j = 0; j + 1 < k; ++j) {
        const WipeCell& o = rings[size_t(j)];
        const WipeCell& i = rings[size_t(j) + 1];
        // Clockwise from the top. The left cell runs down to the outer bottom, so it shares the
        // lower left corner with the bottom cell.
        order.push_back({o.left, o.top, o.right, i.top});
        order.push_back({i.right, i.top, o.right, o.bottom});
        order.push_back({o.left, i.bottom, i.right, o.bottom});
        order.push_back({o.left, i.top, i.left, o.bottom});
    }
    const auto [L, T, R, B] = rings.back();
    const int w2 = R - L > 1 ? (R - L) / 2 : R - L, w3 = R - L > 2 ? (R - L) / 3 : R - L;
    const int h2 = B - T > 1 ? (B - T) / 2 : B - T, h3 = B - T > 2 ? (B - T) / 3 : B - T;
    switch (n % 4) {
    case 1:
        order.push_back({L, T, R, B});
        break;
    case 2:
        order.push_back({L, T, R, T + h2});
        order.push_back({L, T + h2, R, B});
        break;
    case 3:
        order.push_back({L, T, R, T + h3});
        order.push_back({R - w2, T + h3, R, B});
        order.push_back({L, T + h3, R - w2, B});
        break;
    default:
        order.push_back({L, T, R, T + h3});
        order.push_back({R - w3, T + h3, R, B});
        order.push_back({L, B - h3, R - w3, B});
        order.push_back({L, T + h3, R - w3, B - h3});
        break;
    }
    // On a small screen the rings run together and leave cells without thickness; these are
    // widened to one pixel.
    std::transform(order.begin(), order.end(), order.begin(), at_least_one);
    return order;
}

// A shuffle driven by the shared generator, so that a seeded run can be replayed.
void shuffle(std::vector<WipeCell>& cells) {
    // Each pass settles slot i - 1 with a cell from 0 to i - 1. A replay depends on drawing
    // exactly once per pass.
    for (size_t i = cells.size(); i > 1; --i)
        std::swap(cells[i - 1], cells[size_t(dRand()) % i]);
}

} // namespace

std::vector<WipeCell> WipeCells(int kind, int width, int height, int n) {
    if (n < 1 || width < 1 || height < 1) return {};
    const bool line = width == 1 || height == 1;
    std::vector<WipeCell> order;
    switch (kind) {
    case 17:
    case 18:
        order = strips(width, height, n, true);
        break;
    case 19:
    case 20:
        order = strips(width, height, n, false);
        break;
    case 21:
    case 22:
        order = line ? line_order(width, height, n) : spiral(width, height, n);
        break;
    case 33:
    case 34:
        order = cell_rectangles(width, height, n);
        break;
    case 65:
    case 66:
        order = line ? line_order(width, height, n) : mosaic(width, height, n);
        if (kind == 66) shuffle(order);
        break;
    default:
        return {};
    }
    // Strips are built top down and left to right, so 18 runs upwards and 19 leftwards. On a
    // screen thicker than one pixel, 21 and 33 run from the centre outwards.
    if (kind == 18 || kind == 19 || kind == 21 || kind == 33)
        std::reverse(order.begin(), order.end());
    return order;
}
