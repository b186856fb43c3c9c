# Writes what the cut into display lines needs to know of a code point besides
# its width, as C++ tables for a binary search: the Grapheme_Cluster_Break
# value of every code point that is not Other, and the code points that are
# Extended_Pictographic, Emoji and Emoji_Presentation. Each table is sorted,
# with touching ranges of one value merged. Run at build time:
#   cmake -DGRAPHEME_BREAK=GraphemeBreakProperty.txt -DEMOJI_DATA=emoji-data.txt
#         -DOUTPUT=file.inc -P grapheme_break.cmake
foreach(source IN ITEMS "${GRAPHEME_BREAK}" "${EMOJI_DATA}")
  if(NOT EXISTS "${source}")
    message(FATAL_ERROR "${source} is missing; it comes with Debian's unicode-data package")
  endif()
endforeach()

# Sets `out` to the initialisers of the ranges that `file` gives one of the
# property values matching `values`: "{first, last}" or, with `prefix`,
# "{first, last, prefix<value>}", the value without its underscores. Lines are
# "CODE ; Value # ..." or "FIRST..LAST ; Value # ...", spaced as the version
# likes; unlisted code points are left to the caller's default.
function(korvane_property_ranges file values prefix out)
  file(STRINGS "${file}" lines ENCODING UTF-8 REGEX "^[0-9A-Fa-f]+(\\.\\.[0-9A-Fa-f]+)? *; *(${values}) *(#|$)")
  set(ranges "")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "^([0-9A-Fa-f]+)(\\.\\.([0-9A-Fa-f]+))? *; *([A-Za-z_]+)" match "${line}")
    set(first "${CMAKE_MATCH_1}")
    set(last "${CMAKE_MATCH_3}")
    string(REPLACE "_" "" value "${CMAKE_MATCH_4}")
    if(last STREQUAL "")
      set(last "${first}")
    endif()
    math(EXPR first "0x${first}")
    math(EXPR last "0x${last}")
    # Padded to seven digits so that sorting the text sorts the numbers.
    string(LENGTH "${first}" digits)
    math(EXPR pad "7 - ${digits}")
    string(REPEAT "0" ${pad} zeros)
    list(APPEND ranges "${zeros}${first}:${last}:${value}")
  endforeach()
  list(SORT ranges)

  set(body "")
  set(count 0)
  set(open_first "")
  foreach(range IN LISTS ranges ITEMS END)
    if(range STREQUAL "END")
      set(first "")
    else()
      string(REPLACE ":" ";" parts "${range}")
      list(GET parts 0 first)
      list(GET parts 1 last)
      list(GET parts 2 value)
      math(EXPR first "${first}")
    endif()
    if(NOT open_first STREQUAL "")
      if(NOT first STREQUAL "")
        math(EXPR next "${open_last} + 1")
        if(first LESS_EQUAL next AND value STREQUAL open_value)
          if(last GREATER open_last)
            set(open_last ${last})
          endif()
          continue()
        endif()
        if(first LESS_EQUAL open_last)
          message(FATAL_ERROR "${file}: U+${first} has two values")
        endif()
      endif()
      math(EXPR a "${open_first}" OUTPUT_FORMAT HEXADECIMAL)
      math(EXPR b "${open_last}" OUTPUT_FORMAT HEXADECIMAL)
      if(prefix STREQUAL "")
        string(APPEND body "    {${a}, ${b}},\n")
      else()
        string(APPEND body "    {${a}, ${b}, ${prefix}${open_value}},\n")
      endif()
      math(EXPR count "${count} + 1")
    endif()
    set(open_first ${first})
    set(open_last ${last})
    set(open_value ${value})
  endforeach()
  if(count EQUAL 0)
    message(FATAL_ERROR "${file} lists no code point as ${values}")
  endif()
  set(${out} "${body}" PARENT_SCOPE)
endfunction()

korvane_property_ranges("${GRAPHEME_BREAK}"
  "CR|LF|Control|Extend|ZWJ|Regional_Indicator|Prepend|SpacingMark|L|V|T|LV|LVT" "GraphemeBreak::" breaks)
korvane_property_ranges("${EMOJI_DATA}" "Extended_Pictographic" "" pictographic)
korvane_property_ranges("${EMOJI_DATA}" "Emoji" "" emoji)
korvane_property_ranges("${EMOJI_DATA}" "Emoji_Presentation" "" presentation)

file(STRINGS "${GRAPHEME_BREAK}" break_version REGEX "^# GraphemeBreakProperty-.*\\.txt" LIMIT_COUNT 1)
string(REGEX REPLACE "^# " "" break_version "${break_version}")
file(STRINGS "${EMOJI_DATA}" emoji_version REGEX "^# Used with Emoji Version" LIMIT_COUNT 1)
string(REGEX REPLACE "^# Used with (Emoji Version [0-9.]+).*" "\\1" emoji_version "${emoji_version}")

file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${break_version} and emoji-data.txt of ${emoji_version}\n"
  "// by cmake/grapheme_break.cmake; do not edit.\n"
  "constexpr GraphemeBreakRange GRAPHEME_BREAK_RANGES[] = {\n${breaks}};\n"
  "constexpr CodePointRange EXTENDED_PICTOGRAPHIC_RANGES[] = {\n${pictographic}};\n"
  "constexpr CodePointRange EMOJI_RANGES[] = {\n${emoji}};\n"
  "constexpr CodePointRange EMOJI_PRESENTATION_RANGES[] = {\n${presentation}};\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
