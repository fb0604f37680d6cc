// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "image/app/quantize/quantize_dialog.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QTimer>

#include "image/app/quantize/input_dialog.h"
#include "image/app/quantize/quantize_bar.h"
#include "shell/qt/dialog_template.h"

namespace vk::image {

// Runs a colour reduction inside a modal dialog and shows its progress there. Showing the dialog
// queues RunWork(), which calls ReduceColours() with the dialog itself as the view; the reduction
// reports through the view methods, which update the display and then let pending events through.
// The result is stored, the finish function may judge it, and done() ends exec(). The picture and
// the options are held by reference, so both must outlive the dialog, and seeds and finish
// function have to be set before the work starts.
QuantizeDialog::QuantizeDialog(const dib::Picture& original, const quantize::ReductionOptions& options,
                               quantize::EmbedFn embed, StatusFn status, QWidget* parent)
    : QDialog(parent), m_original(original), m_options(options), m_embed(std::move(embed)),
      m_status(std::move(status)) {
    setObjectName("dlgQuantize");
    setModal(true);
    {
        DialogTemplate t(*this, QStringLiteral("Quantizing Image"), 156, 100);
        t.groupBox(-1, QStringLiteral("Status"), 6, 4, 144, 88);
        // Created before the bar, so the bar is stacked above it where the two overlap.
        auto* frame = new QFrame(this);
        frame->setStyleSheet("QFrame { border: 1px solid black; }");
        m_bar = new QuantizeBar(this);
        t.label(-1, QStringLiteral("1"), 14, 40, 12, 8);
        t.label(-1, QStringLiteral("256"), 126, 40, 20, 8, Qt::AlignRight | Qt::AlignTop);
        t.label(-1, QStringLiteral("Original colour count:"), 12, 52, 90, 8);
        m_original102 = t.label(102, QString(), 106, 52, 38, 8);
        t.label(-1, QStringLiteral("Reduced colour count:"), 12, 64, 90, 8);
        m_reduced103 = t.label(103, QString(), 106, 64, 38, 8);
        t.label(-1, QStringLiteral("Colour count after hiding:"), 12, 76, 90, 8);
        m_hidden104 = t.label(104, QString(), 106, 76, 38, 8);
        // The bar and its frame take the units the template settled on.
        t.finish();
        frame->setGeometry(t.toPixels(12, 20, 132, 16));
        m_bar->setGeometry(t.toPixels(16, 24, 124, 8));
    }
    // A caption without a system menu: the dialog closes when the work ends.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    m_original102->setObjectName("static102");
    m_reduced103->setObjectName("static103");
    m_hidden104->setObjectName("static104");

    m_ask = [this](int proposed, QWidget* anchor) {
        // A negative proposal would wrap to a huge unsigned number; it is shown as 0 instead.
        InputDialog input(static_cast<unsigned>(std::max(proposed, 0)), anchor, this);
        // exec() runs an event loop of its own, so the reduction stands still inside AskCount()
        // until the box is answered.
        input.exec();
        return input.value();
    };
}

void QuantizeDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A further show event while the work is queued, or after it has ended, starts nothing.
    if (!m_workDone && !m_workPending) {
        m_workPending = true;
        // Queued behind the events that paint the dialog: the work starts when idle.
        QTimer::singleShot(0, this, &QuantizeDialog::RunWork);
    }
}

void QuantizeDialog::RunWork() {
    if (!m_workPending) {
        return;
    }
    m_workPending = false;
    // Gives the new dialog a chance to paint before the long call begins.
    KeepPainted();
    m_result.emplace(quantize::ReduceColours(m_original, m_options, m_embed, *this, m_seeds));
    // The finish function gets the stored result itself, not a copy, so what it changes is what
    // result() later shows. Without one, success of the reduction alone decides.
    const bool accepted = m_finish ? m_finish(*m_result) : m_result->ok();
    // From here on reject() is let through again.
    m_workDone = true;
    done(accepted ? QDialog::Accepted : QDialog::Rejected);
}

void QuantizeDialog::reject() {
    if (m_workDone) {
        QDialog::reject();
    }
}

// The work runs inside one call; letting paint and timer events through between
// steps keeps the dialog and the main window drawn. Input waits until the end.
void QuantizeDialog::KeepPainted() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QuantizeDialog::ShowStatus(std::string_view text) {
    // Calling an empty std::function throws, so this test is what makes the status function
    // optional.
    if (m_status) {
        m_status(text);
    }
    KeepPainted();
}

void QuantizeDialog::DrawBar(int lo, int hi, std::optional<int> q, int p) {
    m_bar->SetState(lo, hi, q, p);
    KeepPainted();
}

void QuantizeDialog::ShowOriginalCount(const std::string& text) {
    m_original102->setText(QString::fromStdString(text));
    KeepPainted();
}

void QuantizeDialog::ShowReducedCount(const std::string& text) {
    m_reduced103->setText(QString::fromStdString(text));
    KeepPainted();
}

void QuantizeDialog::ShowHiddenCount(const std::string& text) {
    m_hidden104->setText(QString::fromStdString(text));
    KeepPainted();
}

unsigned QuantizeDialog::AskCount(int proposed) {
    // The answer goes back without a range check, including the 0 that the input box gives for
    // unreadable text.
    return m_ask(proposed, m_reduced103);
}

} // namespace vk::image
