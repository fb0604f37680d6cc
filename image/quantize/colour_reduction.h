// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Hiding a file in a picture with a colour table without leaving 256 colours: the
// payload goes into a 24-bit copy reduced by median cut to q colours, with q
// searched between 32 and 256 so that the copy still has at most 256 colours
// after the payload changed its low bits; the copy then becomes an 8-bit picture.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "image/quantize/median_cut.h"
#include "image/quantize/reduction_options.h"
#include "platform/dib/picture.h"
#include "platform/result.h"

namespace vk::quantize {

// What the quantize dialog shows while the search runs.
class ReductionView {
public:
    virtual ~ReductionView() = default;
    virtual void ShowStatus(std::string_view text) = 0;
    // The bar: green up to lo, red from hi to p, black beyond p, a line at q.
    virtual void DrawBar(int lo, int hi, std::optional<int> q, int p) = 0;
    virtual void ShowOriginalCount(const std::string& text) = 0; // control 102
    virtual void ShowReducedCount(const std::string& text) = 0;  // control 103
    virtual void ShowHiddenCount(const std::string& text) = 0;   // control 104
    // Manual assistance: the user's next count, proposed `proposed`; 0 for text
    // that is not a number.
    virtual unsigned AskCount(int proposed) = 0;
};

// A view without a dialog (the command line): statuses go to `status`, the bar and
// the counts nowhere, and manual assistance takes each proposed count.
class StatusOnlyView : public ReductionView {
public:
    explicit StatusOnlyView(std::function<void(std::string_view)> status = {}) : m_status(std::move(status)) {}
    void ShowStatus(std::string_view text) override {
        if (m_status) {
            m_status(text);
        }
    }
    void DrawBar(int, int, std::optional<int>, int) override {}
    void ShowOriginalCount(const std::string&) override {}
    void ShowReducedCount(const std::string&) override {}
    void ShowHiddenCount(const std::string&) override {}
    unsigned AskCount(int proposed) override { return proposed > 0 ? static_cast<unsigned>(proposed) : 0u; }

private:
    std::function<void(std::string_view)> m_status;
};

// Writes the payload into a 24-bit picture; false when that failed (the caller
// keeps the reason and tells the user).
using EmbedFn = std::function<bool(dib::Picture& truecolour)>;
// Seeds of the dither's random errors, one per pass.
using SeedFn = std::function<std::uint32_t()>;

enum class ReduceError {
    OutOfMemory,
    EmbedFailed,
};

struct ReductionOutcome {
    dib::Picture picture;    // 8 bits, 256-entry table, carrying the payload
    int originalColours = 0; // p
    int chosenColours = 0;   // the count of the final pass
    int trials = 0;          // passes over the picture, the final one included
    int finalColours = 0;    // colours after hiding
};

// A seed from the time of day.
std::uint32_t TimeSeed();

Result<ReductionOutcome, ReduceError> ReduceColours(const dib::Picture& original, const ReductionOptions& options,
                                                    const EmbedFn& embed, ReductionView& view,
                                                    const SeedFn& seeds = TimeSeed);

// The next count the straight line through two trials (q, colours after hiding)
// predicts for 256 colours, limited to lo+1 ... hi-1; empty when the line is flat
// or undefined (halving is used then).
std::optional<int> EstimateCount(int q1, int n1, int q2, int n2, int lo, int hi);

} // namespace vk::quantize
