// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// How many processors this process may run on: what taskset and cgroups leave it,
// not all the machine has. Every choice of a number of threads starts from here.

namespace vk {

// At least 1.
unsigned UsableProcessors() noexcept;

} // namespace vk
