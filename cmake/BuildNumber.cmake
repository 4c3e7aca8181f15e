# Writes the header that names the build: the number of commits of the source it is built from
# (empty outside a git checkout). The header is rewritten only when the number changed, so a
# build of the same commit compiles nothing again.
#   cmake -DSOURCE_DIR=<checkout> -DOUTPUT=<header> -P BuildNumber.cmake
execute_process(COMMAND git rev-list --count HEAD
    WORKING_DIRECTORY "${SOURCE_DIR}"
    OUTPUT_VARIABLE count
    OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE result
    ERROR_QUIET)
if(NOT result EQUAL 0 OR NOT count MATCHES "^[0-9]+$")
    set(count "")
endif()
set(content "#pragma once\n#define BRIMLET_BUILD \"${count}\"\n")
set(old "")
if(EXISTS "${OUTPUT}")
    file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL content)
    file(WRITE "${OUTPUT}" "${content}")
endif()
