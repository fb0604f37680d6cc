// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "image/quantize/median_cut.h"

#include <algorithm>
#include <array>
#include <new>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "image/quantize/sorted_colour_table.h"
#include "platform/whole_percent.h"

namespace vk::quantize {

namespace {

// Reduces a 24-bit picture in place to at most a target number of colours by median cut. A
// histogram of the distinct colours is split into boxes, each box gives one colour of the new map,
// and the Mapper replaces every pixel by its nearest map colour, with or without dithering. Boxes
// are index ranges into the histogram, and splitting sorts parts of it, so boxes and histogram
// belong together from CutBoxes on. The histogram is complete before the first pixel is written.
constexpr std::size_t kHistogramSize = 256;

struct HistogramEntry {
    std::array<std::uint8_t, 3> rgb; // red, green, blue
    std::uint32_t count;
};

// A run of neighbouring histogram entries, with the sum of their counts in pixels. Together the
// boxes cover the histogram without gap or overlap.
struct Box {
    std::uint32_t first;
    std::uint32_t colours;
    std::uint32_t pixels;
};

using Rgb = std::array<std::uint8_t, 3>;

// Pixels are stored blue, green, red; this gives red, green, blue, the order used by the histogram
// and the map.
Rgb PixelAt(const std::uint8_t* p) {
    return {p[2], p[1], p[0]};
}

// Distinct colours in order of first appearance, stored rows from the first.
Result<std::vector<HistogramEntry>, QuantizeError> BuildHistogram(const PixelRows& px) {
    std::vector<HistogramEntry> histogram;
    std::optional<SortedColourTable> index;
    try {
        histogram.reserve(kHistogramSize);
        index.emplace();
    } catch (const std::bad_alloc&) {
        return Fail(QuantizeError::OutOfMemory);
    }
    for (std::int32_t y = 0; y < px.height; ++y) {
        // Rows are stride bytes apart, which may be more than three times the width.
        const std::uint8_t* row = px.bytes.data() + static_cast<std::size_t>(y) * px.stride;
        for (std::int32_t x = 0; x < px.width; ++x) {
            const Rgb c = PixelAt(row + 3 * static_cast<std::size_t>(x));
            const std::uint32_t key = ColourKey(c[0], c[1], c[2]);
            // The table maps a colour key to its position in the histogram, so a known colour
            // needs no linear search.
            if (const auto at = index->Find(key)) {
                ++histogram[*at].count;
                continue;
            }
            // Tested only for a colour not yet listed: 256 colours pass, and the 257th ends the
            // count.
            if (histogram.size() == kHistogramSize) {
                return Fail(QuantizeError::TooManyColours);
            }
            index->Insert(key, static_cast<std::uint32_t>(histogram.size()));
            histogram.push_back({c, 1});
        }
    }
    return histogram;
}

struct Range {
    Rgb min{255, 255, 255};
    Rgb max{0, 0, 0};
};

// The starting values are reversed so that the first colour sets both ends; the box must hold at
// least one colour.
Range RangeOf(const std::vector<HistogramEntry>& h, const Box& box) {
    Range r;
    for (std::uint32_t i = box.first; i < box.first + box.colours; ++i) {
        for (int k = 0; k < 3; ++k) {
            r.min[k] = std::min(r.min[k], h[i].rgb[k]);
            r.max[k] = std::max(r.max[k], h[i].rgb[k]);
        }
    }
    return r;
}

int ChooseDimension(const Range& r, SplitDimension rule) {
    const int red = r.max[0] - r.min[0];
    const int green = r.max[1] - r.min[1];
    const int blue = r.max[2] - r.min[2];
    if (rule == SplitDimension::LargestRgbRange) {
        // On equal ranges red goes before green, and green before blue.
        if (red >= green && red >= blue) {
            return 0;
        }
        return green >= blue ? 1 : 2;
    }
    // Weighting can change the choice: ranges of 100, 60 and 200 become 29.9, 35.22 and 22.8,
    // which picks green where the plain rule picks blue.
    const double wr = 0.299 * red;
    const double wg = 0.587 * green;
    const double wb = 0.114 * blue;
    if (wr >= wg && wr >= wb) {
        return 0;
    }
    return wg >= wb ? 1 : 2;
}

void SortBoxes(std::vector<Box>& boxes) {
    // Puts the box with most pixels first, which CutBoxes relies on; being stable, it keeps boxes
    // of equal size in their order.
    std::stable_sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.pixels > b.pixels; });
}

std::vector<Box> CutBoxes(std::vector<HistogramEntry>& h, int target, SplitDimension rule) {
    std::vector<Box> boxes;
    boxes.reserve(static_cast<std::size_t>(target));
    std::uint32_t total = 0;
    for (const auto& e : h) {
        total += e.count;
    }
    boxes.push_back({0, static_cast<std::uint32_t>(h.size()), total});
    while (static_cast<int>(boxes.size()) < target) {
        // The first match is the box with most pixels among those that can be split. With none
        // left, every box holds one colour and the result has fewer boxes than the target.
        const auto splittable = std::find_if(boxes.begin(), boxes.end(), [](const Box& b) { return b.colours >= 2; });
        if (splittable == boxes.end()) {
            break;
        }
        Box& box = *splittable;
        const int dim = ChooseDimension(RangeOf(h, box), rule);
        // Sorts only this box's stretch, so the ranges of the other boxes stay valid.
        std::sort(h.begin() + box.first, h.begin() + box.first + box.colours,
                  [dim](const HistogramEntry& a, const HistogramEntry& b) { return a.rgb[dim] < b.rgb[dim]; });
        std::uint32_t sum = h[box.first].count;
        const std::uint32_t half = box.pixels / 2;
        std::uint32_t i = 1;
        // Starting at one colour and stopping one short of the end leaves both parts non-empty.
        // With counts 10, 30, 40, 20 and half at 50, the sum goes 10, 40, 80, so the first part
        // takes three colours and 80 pixels, the rest one colour and 20.
        while (i < box.colours - 1 && sum < half) {
            sum += h[box.first + i].count;
            ++i;
        }
        // Worked out before box is overwritten, since it needs the old totals. After the sort
        // below, the reference may stand for another box.
        const Box rest{box.first + i, box.colours - i, box.pixels - sum};
        box.colours = i;
        box.pixels = sum;
        boxes.push_back(rest);
        SortBoxes(boxes);
    }
    return boxes;
}

Rgb RepresentativeOf(const std::vector<HistogramEntry>& h, const Box& box, Representative kind) {
    Rgb out{};
    if (kind == Representative::CentreOfBox) {
        const Range r = RangeOf(h, box);
        for (int k = 0; k < 3; ++k) {
            // The sum is an int, so it does not overflow a byte; 10 and 21 give 15.
            out[k] = static_cast<std::uint8_t>((r.min[k] + r.max[k]) / 2);
        }
        return out;
    }
    for (int k = 0; k < 3; ++k) {
        std::uint64_t sum = 0;
        for (std::uint32_t i = box.first; i < box.first + box.colours; ++i) {
            // One average counts each colour once, the other once per pixel: a red of 10 on three
            // pixels and 50 on one gives 30 or 20.
            sum += kind == Representative::AverageOfColours ? h[i].rgb[k] : std::uint64_t{h[i].rgb[k]} * h[i].count;
        }
        const std::uint64_t divisor = kind == Representative::AverageOfColours ? box.colours : box.pixels;
        out[k] = static_cast<std::uint8_t>(std::min<std::uint64_t>(255, divisor == 0 ? 0 : sum / divisor));
    }
    return out;
}

// Finds the nearest map colour by squared distance and remembers the answer for each colour asked.
// Remembered answers stay right because the map does not change after construction.
class Mapper {
public:
    explicit Mapper(std::vector<Rgb> map) : m_map(std::move(map)) {}

    // Index of the nearest map colour; the first of equally near ones wins.
    std::uint32_t Nearest(const Rgb& c) {
        const std::uint32_t key = ColourKey(c[0], c[1], c[2]);
        if (const auto cached = m_cache.Find(key)) {
            return *cached;
        }
        // Above any possible distance, which is at most 3 * 255 * 255 = 195075, so a non-empty map
        // always supplies the result.
        std::int64_t best = 2000000000;
        std::uint32_t bestIndex = 0;
        for (std::size_t i = 0; i < m_map.size(); ++i) {
            std::int64_t d = 0;
            for (int k = 0; k < 3; ++k) {
                const std::int64_t diff = int{c[k]} - int{m_map[i][k]};
                d += diff * diff;
            }
            if (d < best) {
                best = d;
                bestIndex = static_cast<std::uint32_t>(i);
            }
        }
        m_cache.Insert(key, bestIndex); // ignored once the cache is full
        return bestIndex;
    }
    const Rgb& operator[](std::uint32_t i) const { return m_map[i]; }

private:
    std::vector<Rgb> m_map;
    SortedColourTable m_cache;
};

void ReportRow(const StatusFn& status, std::int32_t row, std::int32_t height, WholePercent& progress) {
    const auto percent = progress.Next(static_cast<std::uint64_t>(row), static_cast<std::uint64_t>(height));
    // Calling an empty std::function would throw, so a caller without a status display needs this
    // test.
    if (percent && status) {
        status("mapping pixels to new colours: " + std::to_string(*percent) + "%");
    }
}

void MapPlain(const PixelRows& px, Mapper& mapper, const StatusFn& status) {
    WholePercent progress;
    for (std::int32_t row = 0; row < px.height; ++row) {
        ReportRow(status, row, px.height, progress);
        // Starts at the last stored row and goes back to the first. Each pixel is mapped on its
        // own here, so the order does not affect the result.
        std::uint8_t* line = px.bytes.data() + static_cast<std::size_t>(px.height - 1 - row) * px.stride;
        for (std::int32_t x = 0; x < px.width; ++x) {
            std::uint8_t* p = line + 3 * static_cast<std::size_t>(x);
            const Rgb& m = mapper[mapper.Nearest(PixelAt(p))];
            p[0] = m[2];
            p[1] = m[1];
            p[2] = m[0];
        }
    }
}

// Errors are kept in 1/1024 of a colour step, in columns shifted by one so that
// the neighbours of the first and last pixel have a place.
void MapDithered(const PixelRows& px, Mapper& mapper, std::uint32_t seed, const StatusFn& status) {
    const std::size_t columns = static_cast<std::size_t>(px.width) + 2;
    std::array<std::vector<std::int32_t>, 3> current;
    std::array<std::vector<std::int32_t>, 3> next;
    for (int k = 0; k < 3; ++k) {
        current[k].assign(columns, 0);
        next[k].assign(columns, 0);
    }
    // The same seed gives the same starting errors, and so the same result for the same pixels and
    // map. The colour reduction counts on this when it repeats a pass that fitted.
    std::minstd_rand random(seed);
    for (std::size_t x = 0; x < columns; ++x) {
        for (int k = 0; k < 3; ++k) {
            // Gives -1024 to 1023. The later division cuts toward zero, so of these only -1024
            // moves a channel by itself; the others tell when added to errors passed along the
            // row.
            current[k][x] = static_cast<std::int32_t>(random() % 2048) - 1024;
        }
    }
    bool leftToRight = true;
    WholePercent progress;
    for (std::int32_t row = 0; row < px.height; ++row) {
        ReportRow(status, row, px.height, progress);
        for (int k = 0; k < 3; ++k) {
            // After the swap this holds the errors of the row just finished, which must not be
            // added in again.
            std::fill(next[k].begin(), next[k].end(), 0);
        }
        std::uint8_t* line = px.bytes.data() + static_cast<std::size_t>(px.height - 1 - row) * px.stride;
        for (std::int32_t i = 0; i < px.width; ++i) {
            // Rows alternate in direction, and the error shares below are mirrored to match.
            const std::size_t x = static_cast<std::size_t>(leftToRight ? i : px.width - 1 - i);
            std::uint8_t* p = line + 3 * x;
            const Rgb original = PixelAt(p);
            Rgb adjusted{};
            for (int k = 0; k < 3; ++k) {
                // Pixel x has its error in column x + 1. The clamp keeps the sum within a byte.
                adjusted[k] = static_cast<std::uint8_t>(std::clamp(original[k] + current[k][x + 1] / 1024, 0, 255));
            }
            const Rgb& m = mapper[mapper.Nearest(adjusted)];
            for (int k = 0; k < 3; ++k) {
                // Measured from the clamped value, so whatever the clamp cut off is not passed on.
                const std::int32_t e = (adjusted[k] - m[k]) * 1024;
                if (leftToRight) {
                    // Shares of 7, 3, 5 and 1 sixteenths go to the next pixel and to three pixels
                    // of the next row. For 100 mapped to 84, e is 16384 and the shares are 7168,
                    // 3072, 5120 and 1024, which is 7, 3, 5 and 1 colour steps.
                    current[k][x + 2] += (7 * e) >> 4;
                    next[k][x] += (3 * e) >> 4;
                    next[k][x + 1] += (5 * e) >> 4;
                    next[k][x + 2] += e >> 4;
                } else {
                    current[k][x] += (7 * e) >> 4;
                    next[k][x + 2] += (3 * e) >> 4;
                    next[k][x + 1] += (5 * e) >> 4;
                    next[k][x] += e >> 4;
                }
            }
            p[0] = m[2];
            p[1] = m[1];
            p[2] = m[0];
        }
        // The errors collected for the next row become the current ones, and the old vectors are
        // reused without a new allocation.
        std::swap(current, next);
        leftToRight = !leftToRight;
    }
}

} // namespace

Status<QuantizeError> MedianCut(const PixelRows& pixels, int target, const ReductionOptions& options,
                                std::uint32_t seed, const StatusFn& status) {
    // An empty picture or a target below 1 counts as success and leaves the pixels as they are.
    if (pixels.width <= 0 || pixels.height <= 0 || target < 1) {
        return Done{};
    }
    try {
        if (status) {
            status("creating colour histogram...");
        }
        auto histogram = BuildHistogram(pixels);
        if (!histogram) {
            return Fail(histogram.error());
        }
        if (status) {
            status("choosing new colours...");
        }
        // Reorders the histogram, so the representatives must be taken from it afterwards, by the
        // ranges returned here.
        const auto boxes = CutBoxes(*histogram, target, options.split);
        std::vector<Rgb> map;
        map.reserve(boxes.size());
        for (const auto& box : boxes) {
            map.push_back(RepresentativeOf(*histogram, box, options.representative));
        }
        Mapper mapper(std::move(map));
        if (options.dither) {
            MapDithered(pixels, mapper, seed, status);
        } else {
            MapPlain(pixels, mapper, status);
        }
    } catch (const std::bad_alloc&) {
        return Fail(QuantizeError::OutOfMemory);
    }
    return Done{};
}

} // namespace vk::quantize
