# SPDX-FileCopyrightText: 2026 Veilkit developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Writes the README that is installed beside the programs: the repository's README.md without the
# pictures and links that point at files of the source tree (screenshots, HACKING.md), which an
# installed system does not have. Links within the page (#...) and to web addresses stay.
#   cmake -DSOURCE=README.md -DOUTPUT=build/packaging/README.md -P installed-readme.cmake
file(READ "${SOURCE}" text)
# A picture on a line of its own goes with its line.
string(REGEX REPLACE "\n[ \t]*!\\[[^]\n]*\\]\\([^)\n]*\\)[ \t]*" "" text "${text}")
# Any other picture or link to a file keeps its words only.
string(REGEX REPLACE "!?\\[([^]\n]*)\\]\\(([^#h)\n][^)\n]*)\\)" "\\1" text "${text}")
file(WRITE "${OUTPUT}" "${text}")
