// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "image/app/quantize/advanced_options_dialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "shell/qt/dialog_template.h"

namespace vk::image {

namespace {

// Hands back the same pointer with its own type, so that a control can be made, named and stored
// in one expression.
template <class Widget>
Widget* Named(Widget* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

} // namespace

// The dialog keeps a reference to the caller's options, which must outlive it. They are read once
// here to set the controls and written only in accept(), so Cancel leaves them as they were.
AdvancedOptionsDialog::AdvancedOptionsDialog(quantize::ReductionOptions& options, QWidget* parent)
    : QDialog(parent), m_options(options) {
    setObjectName("dlgAdvConversion");
    setModal(true);
    DialogTemplate t(*this, QStringLiteral("Advanced Options"), 228, 116);
    Named(t.groupBox(103, QStringLiteral("Median cut box colour"), 6, 4, 106, 52), "group103");
    // The radio buttons form two independent choices, each begun by its own call. accept() relies
    // on one button being checked in each of them.
    t.beginRadioGroup();
    m_centre = Named(t.radioButton(104, QStringLiteral("&Centre"), 12, 16, 94, 10), "radio104");
    m_averageColours = Named(t.radioButton(105, QStringLiteral("&Average colours"), 12, 28, 94, 10), "radio105");
    m_averagePixels = Named(t.radioButton(106, QStringLiteral("Average pi&xels"), 12, 40, 94, 10), "radio106");
    Named(t.groupBox(101, QStringLiteral("Dithering"), 118, 4, 104, 28), "group101");
    Named(t.groupBox(107, QStringLiteral("Dimension choice"), 6, 60, 106, 40), "group107");
    t.beginRadioGroup();
    m_largeRgb = Named(t.radioButton(108, QStringLiteral("Large &RGB distance"), 12, 72, 94, 10), "radio108");
    m_largeLuminosity =
        Named(t.radioButton(109, QStringLiteral("&Large luminosity distance"), 12, 84, 94, 10), "radio109");
    Named(t.groupBox(110, QStringLiteral("Next # of colours"), 118, 36, 104, 40), "group110");
    auto* ok = Named(t.pushButton(1, QStringLiteral("OK"), 118, 84, 50, 14, true), "button1");
    auto* cancel = Named(t.pushButton(2, QStringLiteral("Cancel"), 172, 84, 50, 14), "button2");
    // The template has no check boxes: they take their places once its units are final.
    m_dither = Named(new QCheckBox(QStringLiteral("&Floyd-Steinberg"), this), "check102");
    m_solve = Named(new QCheckBox(QStringLiteral("&Try to solve y=mx+c"), this), "check111");
    m_manual = Named(new QCheckBox(QStringLiteral("&Manual assistance"), this), "check112");
    t.finish();
    // The check boxes use the same template units as the other controls and must fall inside their
    // group boxes. This one spans 124 to 218 across and 16 to 26 down, within the Dithering box of
    // 118 to 222 and 4 to 32.
    m_dither->setGeometry(t.toPixels(124, 16, 94, 10));
    m_solve->setGeometry(t.toPixels(124, 48, 94, 10));
    m_manual->setGeometry(t.toPixels(124, 60, 94, 10));
    // Qt's tab order follows creation, and the check boxes were made last, which would put them
    // after OK and Cancel. These calls move each one behind the group it belongs to. They have to
    // run in chain order, as each places its second widget right after its first.
    QWidget::setTabOrder(m_averagePixels, m_dither);
    QWidget::setTabOrder(m_dither, m_largeRgb);
    QWidget::setTabOrder(m_largeLuminosity, m_solve);
    QWidget::setTabOrder(m_solve, m_manual);
    QWidget::setTabOrder(m_manual, ok);
    connect(ok, &QPushButton::clicked, this, &AdvancedOptionsDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    switch (m_options.representative) {
    case quantize::Representative::AverageOfColours:
        m_averageColours->setChecked(true);
        break;
    case quantize::Representative::AverageOfPixels:
        m_averagePixels->setChecked(true);
        break;
    // Any value other than the two averages is shown as Centre, so the group never opens without a
    // checked button; OK then stores CentreOfBox.
    default:
        m_centre->setChecked(true);
        break;
    }
    m_dither->setChecked(m_options.dither);
    m_solve->setChecked(m_options.solveEquation);
    m_manual->setChecked(m_options.manualAssistance);
    (m_options.split == quantize::SplitDimension::LargestRgbRange ? m_largeRgb : m_largeLuminosity)->setChecked(true);
}

// Overridden so that accepting the dialog stores the controls first. The options are complete
// before QDialog::accept() ends exec(), and the caller sees the new values as soon as it returns.
void AdvancedOptionsDialog::accept() {
    // The last case needs no test of its own: the constructor checked one button of the group, so
    // when neither of the first two is on, it is the average of pixels.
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

} // namespace vk::image
