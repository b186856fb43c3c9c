# Writes the cases of Unicode's GraphemeBreakTest.txt as C++ initialisers, so
# that the test binary carries them wherever it runs (under Wine too). A case
# is what the line holds before its "#", such as "÷ 0020 × 0308 ÷", and the
# comment, which names the rules.
# Run at build time:
#   cmake -DSOURCE=GraphemeBreakTest.txt -DOUTPUT=file.inc -P grapheme_break_test.cmake
if(NOT EXISTS "${SOURCE}")
  message(FATAL_ERROR "${SOURCE} is missing; it comes with Debian's unicode-data package")
endif()

file(STRINGS "${SOURCE}" lines ENCODING UTF-8 REGEX "^÷ ")
file(STRINGS "${SOURCE}" version REGEX "^# GraphemeBreakTest-.*\\.txt" LIMIT_COUNT 1)
string(REGEX REPLACE "^# " "" version "${version}")

set(body "")
set(count 0)
foreach(line IN LISTS lines)
  string(FIND "${line}" "#" hash)
  string(SUBSTRING "${line}" 0 ${hash} breaks)
  math(EXPR after "${hash} + 1")
  string(SUBSTRING "${line}" ${after} -1 comment)
  string(STRIP "${breaks}" breaks)
  string(STRIP "${comment}" comment)
  string(REPLACE "\\" "\\\\" comment "${comment}")
  string(REPLACE "\"" "\\\"" comment "${comment}")
  string(APPEND body "    {\"${breaks}\", \"${comment}\"},\n")
  math(EXPR count "${count} + 1")
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${SOURCE} holds no cases")
endif()

file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${version} by cmake/grapheme_break_test.cmake; do not edit.\n"
  "// ${count} cases.\n"
  "${body}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
