// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// "Quantizing Image": shows the colour-count search while it runs. The work starts
// once the dialog is up and idle, runs once, keeps the window painted, and closes
// the dialog when it ends; the user cannot close it before.

#include <functional>
#include <optional>

#include <QDialog>

#include "image/quantize/colour_reduction.h"

class QLabel;

namespace vk::image {

class QuantizeBar;

class QuantizeDialog : public QDialog, public quantize::ReductionView {
    Q_OBJECT
public:
    using StatusFn = std::function<void(std::string_view)>;
    using AskFn = std::function<unsigned(int proposed, QWidget* anchor)>;
    using Outcome = Result<quantize::ReductionOutcome, quantize::ReduceError>;
    // Runs on the reduction's result before the dialog closes; what it gives
    // decides between Accepted and Rejected.
    using FinishFn = std::function<bool(Outcome& result)>;

    QuantizeDialog(const dib::Picture& original, const quantize::ReductionOptions& options, quantize::EmbedFn embed,
                   StatusFn status, QWidget* parent = nullptr);

    // The result once exec() has returned: the reduced picture, or the error.
    const std::optional<Outcome>& result() const { return m_result; }
    bool workPending() const noexcept { return m_workPending; }

    // Replaces the manual-assistance box (tests answer it themselves).
    void setAskCount(AskFn ask) { m_ask = std::move(ask); }
    void setSeeds(quantize::SeedFn seeds) { m_seeds = std::move(seeds); }
    void setFinish(FinishFn finish) { m_finish = std::move(finish); }

    // ReductionView
    void ShowStatus(std::string_view text) override;
    void DrawBar(int lo, int hi, std::optional<int> q, int p) override;
    void ShowOriginalCount(const std::string& text) override;
    void ShowReducedCount(const std::string& text) override;
    void ShowHiddenCount(const std::string& text) override;
    unsigned AskCount(int proposed) override;

    void reject() override; // no way out while the work runs

protected:
    void showEvent(QShowEvent* event) override;

private:
    void RunWork();
    void KeepPainted();

    const dib::Picture& m_original;
    const quantize::ReductionOptions& m_options;
    quantize::EmbedFn m_embed;
    StatusFn m_status;
    AskFn m_ask;
    quantize::SeedFn m_seeds = quantize::TimeSeed;
    FinishFn m_finish;

    bool m_workPending = false;
    bool m_workDone = false;
    std::optional<Outcome> m_result;

    QuantizeBar* m_bar = nullptr;
    QLabel* m_original102 = nullptr;
    QLabel* m_reduced103 = nullptr;
    QLabel* m_hidden104 = nullptr;
};

} // namespace vk::image
