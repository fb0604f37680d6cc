# SPDX-FileCopyrightText: 2026 Veilkit developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The installed README may link within itself (#...) and to web addresses, never to a file of the
# source tree that is not installed beside it.
#   cmake -DSOURCE=README.md -DOUTPUT=dir/README.md -DRULES=installed-readme.cmake -P readme_links.cmake
include(${RULES})
file(READ "${OUTPUT}" text)
string(REGEX MATCHALL "\\]\\([^#h)][^)]*\\)" links "${text}")
if(links)
    message(FATAL_ERROR "installed README links to files that are not installed: ${links}")
endif()
string(FIND "${text}" "## Installing" installing)
if(installing EQUAL -1)
    message(FATAL_ERROR "installed README lost its text")
endif()
