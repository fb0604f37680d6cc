#include "image/app/quantize/quantize_dialog.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "image/app/quantize/input_dialog.h"
#include "image/app/quantize/quantize_bar.h"

namespace vk::quantize_qt {

namespace {

QLabel* Value(const char* name) {
    auto* label = new QLabel;
    label->setObjectName(name);
    label->setMinimumWidth(40);
    return label;
}

} // namespace

QuantizeDialog::QuantizeDialog(const dib::Picture& original, const quantize::ReductionOptions& options,
                               quantize::EmbedFn embed, StatusFn status, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_original(original), m_options(options), m_embed(std::move(embed)), m_status(std::move(status)) {
    setObjectName("dlgQuantize");
    setWindowTitle("Quantizing Image");
    setModal(true);

    auto* group = new QGroupBox("Status");
    auto* frame = new QFrame;
    frame->setFrameShape(QFrame::Box);
    frame->setStyleSheet("QFrame { border: 1px solid black; }");
    m_bar = new QuantizeBar;
    auto* frameLayout = new QHBoxLayout(frame);
    frameLayout->setContentsMargins(3, 3, 3, 3);
    frameLayout->addWidget(m_bar);
    auto* ends = new QHBoxLayout;
    ends->addWidget(new QLabel("1"));
    ends->addStretch();
    ends->addWidget(new QLabel("256"));

    m_original102 = Value("static102");
    m_reduced103 = Value("static103");
    m_hidden104 = Value("static104");
    auto* counts = new QGridLayout;
    counts->addWidget(new QLabel("Original colour count:"), 0, 0);
    counts->addWidget(m_original102, 0, 1);
    counts->addWidget(new QLabel("Reduced colour count:"), 1, 0);
    counts->addWidget(m_reduced103, 1, 1);
    counts->addWidget(new QLabel("Colour count after hiding:"), 2, 0);
    counts->addWidget(m_hidden104, 2, 1);

    auto* inner = new QVBoxLayout(group);
    inner->addWidget(frame);
    inner->addLayout(ends);
    inner->addLayout(counts);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    setMinimumWidth(300);

    m_ask = [this](int proposed, QWidget* anchor) {
        InputDialog input(static_cast<unsigned>(std::max(proposed, 0)), anchor, this);
        input.exec();
        return input.value();
    };
}

void QuantizeDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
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
    KeepPainted();
    m_result.emplace(quantize::ReduceColours(m_original, m_options, m_embed, *this, m_seeds));
    const bool accepted = m_finish ? m_finish(*m_result) : m_result->ok();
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
void QuantizeDialog::KeepPainted() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

void QuantizeDialog::ShowStatus(std::string_view text) {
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

unsigned QuantizeDialog::AskCount(int proposed) { return m_ask(proposed, m_reduced103); }

} // namespace vk::quantize_qt
