# The one time stamp every package is built with, so that two builds of the same sources
# give the same bytes: SOURCE_DATE_EPOCH when the caller sets it, else the time of the
# last commit, else (sources without their history) the date of this release.
#
# Sets TARNOVEL_SOURCE_DATE_EPOCH (seconds since 1970, UTC). Steps that stamp times into
# what they make run with it in their environment:
#   ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${TARNOVEL_SOURCE_DATE_EPOCH} <command>
set(_tarnovel_release_epoch 1766707200) # 2025-12-26, when 1.0.0 was first built

if(DEFINED ENV{SOURCE_DATE_EPOCH} AND "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
  set(_tarnovel_epoch "$ENV{SOURCE_DATE_EPOCH}")
else()
  find_package(Git QUIET)
  set(_tarnovel_epoch "")
  if(GIT_FOUND)
    execute_process(
      COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE _tarnovel_epoch
      OUTPUT_STRIP_TRAILING_WHITESPACE
      ERROR_QUIET
      RESULT_VARIABLE _tarnovel_git_result)
    if(NOT _tarnovel_git_result EQUAL 0 OR NOT _tarnovel_epoch MATCHES "^[0-9]+$")
      set(_tarnovel_epoch "")
    endif()
  endif()
  if(_tarnovel_epoch STREQUAL "")
    set(_tarnovel_epoch ${_tarnovel_release_epoch})
  endif()
endif()

set(TARNOVEL_SOURCE_DATE_EPOCH ${_tarnovel_epoch} CACHE INTERNAL
    "Time stamp of every package this build makes")
# Steps run by CMake itself at configure time see it too.
set(ENV{SOURCE_DATE_EPOCH} ${TARNOVEL_SOURCE_DATE_EPOCH})
