// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The menu bar's style: the style in use, except that a separator in the bar sends the
// pop-ups after it to the bar's right end. The frame puts one before the Help pop-up,
// which so stands at the right as the programs' menus place it.

#include <QProxyStyle>

namespace vk {

class MenuBarStyle : public QProxyStyle {
public:
    MenuBarStyle();

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};

} // namespace vk
