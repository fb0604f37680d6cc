// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/qt/crypt_options_dialog.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QRadioButton>

#include "shell/qt/dialog_template.h"

namespace vk {

namespace {

constexpr int kKeySizeButtons[] = {110, 111, 116, 112};

int AlgorithmButton(CipherAlgorithm algorithm) {
    switch (algorithm) {
    case ALG_IDEA:
        return 103;
    case ALG_TRELL:
        return 104;
    case ALG_DES:
        return 105;
    case ALG_3DES:
        return 106;
    case ALG_ZOLT:
        return 117;
    }
    return 103;
}

int ModeButton(ChainMode mode) {
    switch (mode) {
    case MODE_CBC:
        return 107;
    case MODE_ECB:
        return 108;
    case MODE_OFB:
        return 115;
    case MODE_CFB:
        return 114;
    case MODE_PCBC:
        return 113;
    }
    return 113;
}

int KeySizeButton(std::int16_t bits) {
    switch (bits) {
    case 256:
        return 111;
    case 384:
        return 116;
    case 512:
        return 112;
    default:
        return 110;
    }
}

} // namespace

CryptOptionsDialog::CryptOptionsDialog(const CipherSettings& settings, bool compactButtons, QWidget* parent)
    : QDialog(parent), m_settings(settings) {
    DialogTemplate t(*this, QStringLiteral("Cryptographic Options"), 202, 90);
    t.groupBox(101, QStringLiteral("Algorithm"), 6, 8, 42, 74);
    t.beginRadioGroup();
    t.radioButton(103, QStringLiteral("&IDEA"), 12, 20, 28, 10);
    t.radioButton(104, QStringLiteral("&TRELL"), 12, 32, 28, 10);
    t.radioButton(105, QStringLiteral("&DES"), 12, 44, 28, 10);
    t.radioButton(106, QStringLiteral("&3DES"), 12, 56, 28, 10);
    t.radioButton(117, QStringLiteral("&ZOLT"), 12, 68, 28, 10);
    QButtonGroup* algorithms = t.currentRadioGroup();
    t.groupBox(102, QStringLiteral("Mode"), 54, 8, 38, 74);
    t.beginRadioGroup();
    t.radioButton(107, QStringLiteral("&CBC"), 60, 20, 26, 10);
    t.radioButton(108, QStringLiteral("&ECB"), 60, 32, 26, 10);
    t.radioButton(114, QStringLiteral("C&FB"), 60, 44, 28, 10);
    t.radioButton(115, QStringLiteral("&OFB"), 60, 56, 28, 10);
    t.radioButton(113, QStringLiteral("&PCBC"), 60, 68, 30, 10);
    t.groupBox(109, QStringLiteral("TRELL key"), 98, 8, 46, 74);
    t.beginRadioGroup();
    t.radioButton(110, QStringLiteral("&128 bits"), 104, 20, 36, 10);
    t.radioButton(111, QStringLiteral("&256 bits"), 104, 32, 36, 10);
    t.radioButton(116, QStringLiteral("3&84 bits"), 104, 44, 38, 10);
    t.radioButton(112, QStringLiteral("&512 bits"), 104, 56, 36, 10);
    const int buttonH = compactButtons ? 12 : 14;
    QPushButton* ok = t.pushButton(1, QStringLiteral("OK"), 158, 12, 36, buttonH, true);
    QPushButton* cancel = t.pushButton(2, QStringLiteral("Cancel"), 158, compactButtons ? 30 : 32, 36, buttonH);

    Control<QRadioButton>(*this, AlgorithmButton(settings.algorithm))->setChecked(true);
    Control<QRadioButton>(*this, ModeButton(settings.mode))->setChecked(true);
    Control<QRadioButton>(*this, KeySizeButton(settings.trellKeyBits))->setChecked(true);
    updateKeySizes();

    connect(algorithms, &QButtonGroup::idClicked, this, [this](int) { updateKeySizes(); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool CryptOptionsDialog::checked(int id) const {
    const auto* radio = Control<QRadioButton>(*this, id);
    return radio != nullptr && radio->isChecked();
}

void CryptOptionsDialog::updateKeySizes() {
    const bool trell = checked(104);
    for (int id : kKeySizeButtons) {
        Control<QRadioButton>(*this, id)->setEnabled(trell);
    }
}

CipherSettings CryptOptionsDialog::chosenSettings() const {
    CipherSettings s = m_settings;
    s.algorithm = checked(103)   ? ALG_IDEA
                  : checked(105) ? ALG_DES
                  : checked(106) ? ALG_3DES
                  : checked(117) ? ALG_ZOLT
                                 : ALG_TRELL;
    s.mode = checked(107)   ? MODE_CBC
             : checked(115) ? MODE_OFB
             : checked(114) ? MODE_CFB
             : checked(113) ? MODE_PCBC
                            : MODE_ECB;
    // Stored whatever the algorithm.
    s.trellKeyBits = checked(110) ? 128 : checked(111) ? 256 : checked(116) ? 384 : 512;
    return s;
}

bool RunCryptOptionsDialog(CipherSettings& settings, bool compactButtons, QWidget* parent) {
    CryptOptionsDialog dialog(settings, compactButtons, parent);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    settings = dialog.chosenSettings();
    return true;
}

} // namespace vk
