# Writes the code point ranges whose East Asian Width is Wide (W) or Fullwidth
# (F), sorted and with touching ranges merged, as C++ initialisers for a
# binary search. Run at build time: cmake -DSOURCE=EastAsianWidth.txt
# -DOUTPUT=file.inc -P east_asian_width.cmake
if(NOT EXISTS "${SOURCE}")
  message(FATAL_ERROR "${SOURCE} is missing; it comes with Debian's unicode-data package")
endif()

# Lines are "CODE;W" or "FIRST..LAST;W", with or without spaces around the
# semicolon depending on the version. Defaults for unlisted code points come as
# "# @missing: FIRST..LAST; W" lines in newer versions.
file(STRINGS "${SOURCE}" lines REGEX "^(# @missing: )?[0-9A-Fa-f]+(\\.\\.[0-9A-Fa-f]+)? *; *[WF] ")
file(STRINGS "${SOURCE}" version REGEX "^# EastAsianWidth-.*\\.txt" LIMIT_COUNT 1)
string(REGEX REPLACE "^# " "" version "${version}")

set(ranges "")
foreach(line IN LISTS lines)
  string(REGEX MATCH "([0-9A-Fa-f]+)(\\.\\.([0-9A-Fa-f]+))? *;" match "${line}")
  set(first "${CMAKE_MATCH_1}")
  set(last "${CMAKE_MATCH_3}")
  if(last STREQUAL "")
    set(last "${first}")
  endif()
  math(EXPR first "0x${first}")
  math(EXPR last "0x${last}")
  # Padded to seven digits so that sorting the text sorts the numbers.
  string(LENGTH "${first}" digits)
  math(EXPR pad "7 - ${digits}")
  string(REPEAT "0" ${pad} zeros)
  list(APPEND ranges "${zeros}${first}:${last}")
endforeach()
list(SORT ranges)

set(body "")
set(count 0)
set(open_first "")
set(open_last "")
foreach(range IN LISTS ranges)
  string(REPLACE ":" ";" pair "${range}")
  list(GET pair 0 first)
  list(GET pair 1 last)
  math(EXPR first "${first}")
  if(NOT open_first STREQUAL "")
    math(EXPR next "${open_last} + 1")
    if(first LESS_EQUAL next)
      if(last GREATER open_last)
        set(open_last ${last})
      endif()
      continue()
    endif()
    math(EXPR a "${open_first}" OUTPUT_FORMAT HEXADECIMAL)
    math(EXPR b "${open_last}" OUTPUT_FORMAT HEXADECIMAL)
    string(APPEND body "    {${a}, ${b}},\n")
    math(EXPR count "${count} + 1")
  endif()
  set(open_first ${first})
  set(open_last ${last})
endforeach()
if(NOT open_first STREQUAL "")
  math(EXPR a "${open_first}" OUTPUT_FORMAT HEXADECIMAL)
  math(EXPR b "${open_last}" OUTPUT_FORMAT HEXADECIMAL)
  string(APPEND body "    {${a}, ${b}},\n")
  math(EXPR count "${count} + 1")
endif()
if(count EQUAL 0)
  message(FATAL_ERROR "${SOURCE} lists no Wide or Fullwidth code points")
endif()

file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${version} by cmake/east_asian_width.cmake; do not edit.\n"
  "// ${count} ranges of Wide and Fullwidth code points, sorted, none touching.\n"
  "${body}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
