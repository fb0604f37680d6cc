#include "image/app/quantize/conversion_dialog.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "image/app/quantize/advanced_options_dialog.h"

namespace vk::quantize_qt {

namespace {

// A radio button's explanation, wrapped beside it: a radio button's own text
// does not wrap.
QLabel* Explanation(const QString& text, QRadioButton* buddy) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setBuddy(buddy);
    label->setMinimumWidth(280);
    return label;
}

} // namespace

ConversionDialog::ConversionDialog(quantize::ReductionOptions& options, QWidget* parent)
    : QDialog(parent), m_options(options) {
    setObjectName("dlgConversion");
    setWindowTitle("Hide File Options");
    setModal(true);

    auto* group = new QGroupBox("How shall I attempt to hide this file ?");
    group->setObjectName("group101");
    m_convert = new QRadioButton;
    m_convert->setObjectName("radio102");
    m_reduce = new QRadioButton;
    m_reduce->setObjectName("radio103");
    auto* convertText = Explanation(
        "Convert image to 24 bits. This will retain all image detail but will result in a large image file.",
        m_convert);
    auto* reduceText = Explanation("Attempt to reduce image colours. This will result in loss of colour detail but "
                                   "the resulting BMP file size will be smaller.",
                                   m_reduce);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    auto* grid = new QGridLayout(group);
    grid->addWidget(m_convert, 0, 0, Qt::AlignTop);
    grid->addWidget(convertText, 0, 1);
    grid->addWidget(line, 1, 0, 1, 2);
    grid->addWidget(m_reduce, 2, 0, Qt::AlignTop);
    grid->addWidget(reduceText, 2, 1);

    auto* ok = new QPushButton("OK");
    ok->setObjectName("button1");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel");
    cancel->setObjectName("button2");
    m_advanced = new QPushButton("&Advanced...");
    m_advanced->setObjectName("button104");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    buttons->addWidget(m_advanced);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_advanced, &QPushButton::clicked, this, &ConversionDialog::ShowAdvancedOptions);
    connect(m_convert, &QRadioButton::toggled, this, &ConversionDialog::UpdateAdvancedButton);
    connect(m_reduce, &QRadioButton::toggled, this, &ConversionDialog::UpdateAdvancedButton);

    // Reduction is the proposed way; its options go with it.
    m_reduce->setChecked(true);
    UpdateAdvancedButton();
}

ConversionChoice ConversionDialog::choice() const {
    return m_convert->isChecked() ? ConversionChoice::ConvertTo24Bits : ConversionChoice::ReduceColours;
}

void ConversionDialog::UpdateAdvancedButton() { m_advanced->setVisible(m_reduce->isChecked()); }

void ConversionDialog::ShowAdvancedOptions() {
    AdvancedOptionsDialog dialog(m_options, this);
    dialog.exec();
}

} // namespace vk::quantize_qt
