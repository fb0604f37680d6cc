# SPDX-FileCopyrightText: 2026 Veilkit developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Fails unless the dynamic symbols that LIBRARY defines are exactly the
# names listed in EXPECTED (one a line), ignoring the version node.
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
    OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(found)
foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9a-fA-F]* ([A-Za-z]) ([^@ ]+)")
        if(NOT CMAKE_MATCH_1 STREQUAL "A")
            list(APPEND found ${CMAKE_MATCH_2})
        endif()
    endif()
endforeach()
list(SORT found)
file(STRINGS ${EXPECTED} expected)
list(SORT expected)
if(NOT found STREQUAL expected)
    message(FATAL_ERROR "${LIBRARY} exports [${found}], expected [${expected}]")
endif()
