# The one time stamp every package is built with, so that two builds of the same sources
# give the same bytes: SOURCE_DATE_EPOCH when the caller sets it, else the date of the
# newest entry of packaging/changelog.in, as Debian's own builds take it from
# debian/changelog. It is a date the sources hold, so a git checkout and a source archive
# without .git get the same one (the time of the last commit would be there only for the
# first, and the builder's own clock for neither).
#
# Sets TARNOVEL_SOURCE_DATE_EPOCH (seconds since 1970, UTC). Steps that stamp times into
# what they make run with it in their environment:
#   ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${TARNOVEL_SOURCE_DATE_EPOCH} <command>
set(_tarnovel_changelog ${PROJECT_SOURCE_DIR}/packaging/changelog.in)

# The seconds since 1970 of an entry's trailer date, "Tue, 22 Dec 2026 12:00:00 +0000".
function(_tarnovel_changelog_epoch changelog out)
  file(STRINGS ${changelog} trailer REGEX "^ -- .*  [A-Z][a-z][a-z], " LIMIT_COUNT 1)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  if(NOT trailer MATCHES
     "  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ([0-9][0-9]):([0-9][0-9]):([0-9][0-9]) ([+-])([0-9][0-9])([0-9][0-9])$")
    message(FATAL_ERROR "${changelog}: the newest entry has no trailer line with a date "
                        "(\" -- NAME <MAIL>  Tue, 22 Dec 2026 12:00:00 +0000\")")
  endif()
  set(day ${CMAKE_MATCH_1})
  list(FIND months ${CMAKE_MATCH_2} month)
  set(year ${CMAKE_MATCH_3})
  if(month LESS 0)
    message(FATAL_ERROR "${changelog}: no month \"${CMAKE_MATCH_2}\" in the newest entry's date")
  endif()
  # Days since 1970-01-01 of a Gregorian date, counting years from March so that the leap
  # day comes last (the civil-from-days algorithm run backwards).
  if(month LESS 2)
    math(EXPR shifted_year "${year} - 1")
  else()
    set(shifted_year ${year})
  endif()
  math(EXPR era "${shifted_year} / 400")
  math(EXPR year_of_era "${shifted_year} - ${era} * 400")
  math(EXPR day_of_year "(153 * ((${month} + 10) % 12) + 2) / 5 + ${day} - 1")
  math(EXPR day_of_era
       "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
  math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")
  # The time of day is local to the zone the entry names: east of Greenwich it came first.
  math(EXPR offset "${CMAKE_MATCH_8} * 3600 + ${CMAKE_MATCH_9} * 60")
  if(CMAKE_MATCH_7 STREQUAL "+")
    math(EXPR offset "-${offset}")
  endif()
  math(EXPR seconds "${days} * 86400 + ${CMAKE_MATCH_4} * 3600 + ${CMAKE_MATCH_5} * 60 + ${CMAKE_MATCH_6} + ${offset}")
  set(${out} ${seconds} PARENT_SCOPE)
endfunction()

if(DEFINED ENV{SOURCE_DATE_EPOCH} AND "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
  set(_tarnovel_epoch "$ENV{SOURCE_DATE_EPOCH}")
else()
  _tarnovel_changelog_epoch(${_tarnovel_changelog} _tarnovel_epoch)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_tarnovel_changelog})
endif()

set(TARNOVEL_SOURCE_DATE_EPOCH ${_tarnovel_epoch} CACHE INTERNAL
    "Time stamp of every package this build makes")
# Steps run by CMake itself at configure time see it too.
set(ENV{SOURCE_DATE_EPOCH} ${TARNOVEL_SOURCE_DATE_EPOCH})
