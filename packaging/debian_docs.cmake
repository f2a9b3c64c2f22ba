# Makes the Debian package's copyright file from LICENSE and its changelog
# from CHANGELOG.md. Run as
#   cmake -DLICENSE_FILE=... -DCHANGELOG_FILE=... -DMAINTAINER=... \
#         -DOUT_DIR=... -P debian_docs.cmake
# The changelog's versions are the "## X.Y.Z (YYYY-MM-DD HH:MM UTC)"
# headings, newest first (each later than the one below it), its
# groups the "###" headings and its entries their "- " items, each
# continued by lines indented two blanks.

# The day of the week of a date, as RFC 2822 writes it.
function(week_day year month day out)
  set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  if(month LESS 3)
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR m "${month} - 1")
  list(GET offsets ${m} offset)
  math(EXPR n "(${year} + ${year} / 4 - ${year} / 100 + ${year} / 400 + ${offset} + ${day}) % 7")
  set(names Sun Mon Tue Wed Thu Fri Sat)
  list(GET names ${n} name)
  set(${out} ${name} PARENT_SCOPE)
endfunction()

# The copyright file, in the machine-readable format, with the licence's
# text as its License paragraph.
file(STRINGS "${LICENSE_FILE}" license_lines)
set(holder "")
set(body "")
foreach(line IN LISTS license_lines)
  if(line MATCHES "^Copyright \\(c\\) (.*)$")
    set(holder "${CMAKE_MATCH_1}")
  elseif(NOT line MATCHES "^MIT License$")
    if(line STREQUAL "")
      string(APPEND body " .\n")
    else()
      string(APPEND body " ${line}\n")
    endif()
  endif()
endforeach()
string(REGEX REPLACE "^( \\.\n)+" "" body "${body}")
if(holder STREQUAL "")
  message(FATAL_ERROR "${LICENSE_FILE}: no line 'Copyright (c) ...'")
endif()
file(WRITE "${OUT_DIR}/copyright"
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: tovimar

Files: *
Copyright: ${holder}
License: Expat
${body}")

# The changelog, newest version first as in CHANGELOG.md.
file(STRINGS "${CHANGELOG_FILE}" lines)
set(out "")
set(trailer "")
foreach(line IN LISTS lines)
  if(line MATCHES "^## ([0-9][0-9.]*) \\(([0-9]+)-([0-9]+)-([0-9]+) ([0-9][0-9]:[0-9][0-9]) UTC\\)$")
    set(version "${CMAKE_MATCH_1}")
    set(year "${CMAKE_MATCH_2}")
    math(EXPR month "${CMAKE_MATCH_3}")
    math(EXPR day "${CMAKE_MATCH_4}")
    set(time "${CMAKE_MATCH_5}")
    week_day(${year} ${month} ${day} wday)
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    math(EXPR m "${month} - 1")
    list(GET months ${m} mon)
    string(APPEND out "${trailer}tovimar (${version}) unstable; urgency=medium\n\n")
    set(trailer "\n -- ${MAINTAINER}  ${wday}, ${day} ${mon} ${year} ${time}:00 +0000\n\n")
  elseif(line MATCHES "^### (.*)$")
    string(APPEND out "  * ${CMAKE_MATCH_1}:\n")
  elseif(line MATCHES "^- (.*)$")
    string(APPEND out "    - ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^  (.*)$" AND NOT trailer STREQUAL "")
    string(APPEND out "      ${CMAKE_MATCH_1}\n")
  endif()
endforeach()
if(trailer STREQUAL "")
  message(FATAL_ERROR "${CHANGELOG_FILE}: no heading '## X.Y.Z (YYYY-MM-DD HH:MM UTC)'")
endif()
string(REGEX REPLACE "\n\n$" "\n" trailer "${trailer}")
file(WRITE "${OUT_DIR}/changelog" "${out}${trailer}")
