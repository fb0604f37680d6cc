#include "image/app/quantize/advanced_options_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vk::quantize_qt {

namespace {

template <class Button>
Button* Control(const char* text, const char* name) {
    auto* button = new Button(text);
    button->setObjectName(name);
    return button;
}

QGroupBox* Group(const char* title, const char* name, std::initializer_list<QWidget*> members) {
    auto* group = new QGroupBox(title);
    group->setObjectName(name);
    auto* layout = new QVBoxLayout(group);
    for (QWidget* w : members) {
        layout->addWidget(w);
    }
    layout->addStretch();
    return group;
}

} // namespace

AdvancedOptionsDialog::AdvancedOptionsDialog(quantize::ReductionOptions& options, QWidget* parent)
    : QDialog(parent), m_options(options) {
    setObjectName("dlgAdvConversion");
    setWindowTitle("Advanced Options");
    setModal(true);

    m_centre = Control<QRadioButton>("&Centre", "radio104");
    m_averageColours = Control<QRadioButton>("&Average colours", "radio105");
    m_averagePixels = Control<QRadioButton>("Average pi&xels", "radio106");
    m_dither = Control<QCheckBox>("&Floyd-Steinberg", "check102");
    m_largeRgb = Control<QRadioButton>("Large &RGB distance", "radio108");
    m_largeLuminosity = Control<QRadioButton>("&Large luminosity distance", "radio109");
    m_solve = Control<QCheckBox>("&Try to solve y=mx+c", "check111");
    m_manual = Control<QCheckBox>("&Manual assistance", "check112");

    auto* grid = new QGridLayout;
    grid->addWidget(Group("Median cut box colour", "group103", {m_centre, m_averageColours, m_averagePixels}), 0, 0);
    grid->addWidget(Group("Dithering", "group101", {m_dither}), 0, 1);
    grid->addWidget(Group("Dimension choice", "group107", {m_largeRgb, m_largeLuminosity}), 1, 0);
    grid->addWidget(Group("Next # of colours", "group110", {m_solve, m_manual}), 1, 1);

    auto* ok = Control<QPushButton>("OK", "button1");
    ok->setDefault(true);
    auto* cancel = Control<QPushButton>("Cancel", "button2");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &AdvancedOptionsDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    switch (m_options.representative) {
    case quantize::Representative::AverageOfColours:
        m_averageColours->setChecked(true);
        break;
    case quantize::Representative::AverageOfPixels:
        m_averagePixels->setChecked(true);
        break;
    default:
        m_centre->setChecked(true);
        break;
    }
    m_dither->setChecked(m_options.dither);
    m_solve->setChecked(m_options.solveEquation);
    m_manual->setChecked(m_options.manualAssistance);
    (m_options.split == quantize::SplitDimension::LargestRgbRange ? m_largeRgb : m_largeLuminosity)->setChecked(true);
}

void AdvancedOptionsDialog::accept() {
    m_options.representative = m_centre->isChecked()           ? quantize::Representative::CentreOfBox
                               : m_averageColours->isChecked() ? quantize::Representative::AverageOfColours
                                                               : quantize::Representative::AverageOfPixels;
    m_options.dither = m_dither->isChecked();
    m_options.solveEquation = m_solve->isChecked();
    m_options.manualAssistance = m_manual->isChecked();
    m_options.split = m_largeRgb->isChecked() ? quantize::SplitDimension::LargestRgbRange
                                              : quantize::SplitDimension::LargestLuminosityRange;
    QDialog::accept();
}

} // namespace vk::quantize_qt
