// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/qt/menu_bar_style.h"

#include <QApplication>

namespace vk {

// A proxy of the application's style by name: a proxy given the application's own style
// object would take it over and delete it.
MenuBarStyle::MenuBarStyle() : QProxyStyle(QApplication::style()->name()) {}

int MenuBarStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                            QStyleHintReturn* returnData) const {
    // QMenuBar lays the actions after a separator out from the right when the style
    // draws menu-bar separators; the separator itself takes no room.
    if (hint == SH_DrawMenuBarSeparator) {
        return 1;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

} // namespace vk
