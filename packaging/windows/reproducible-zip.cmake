# Run by cpack after it has made the Windows packages (CPACK_POST_BUILD_SCRIPTS): makes the
# zip anew so that it is the same bytes whoever makes it and in whatever time zone. CPack's
# zip keeps each entry's time as the local time of day of the machine that made it (a zip
# has no time zone) and the maker's user and group id beside it; there is no setting for
# either. Info-ZIP's zip, told -X, records no owner and no extra times, and under TZ=UTC
# writes the build's one time stamp as it is; the entries go in in the order of their names.
# The installer is left as it is.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.zip$")
    continue()
  endif()
  find_program(ZIP zip)
  if(NOT ZIP)
    message(FATAL_ERROR "zip not found (Debian package zip): the Windows zip cannot be made "
                        "the same for every builder")
  endif()
  set(unpacked "${package}.d")
  file(REMOVE_RECURSE "${unpacked}")
  file(MAKE_DIRECTORY "${unpacked}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf "${package}" WORKING_DIRECTORY "${unpacked}"
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${package}: could not be unpacked")
  endif()
  # Modes as Windows has no use for them but a Linux unzip applies: the program 0755, the
  # texts 0644, whatever the builder's umask gave the unpacked files.
  file(GLOB_RECURSE entries LIST_DIRECTORIES false RELATIVE "${unpacked}" "${unpacked}/*")
  list(SORT entries)
  set(list_file "${package}.list")
  file(WRITE "${list_file}" "")
  foreach(entry IN LISTS entries)
    if(entry MATCHES "\\.exe$")
      file(CHMOD "${unpacked}/${entry}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
           GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    else()
      file(CHMOD "${unpacked}/${entry}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ
           WORLD_READ)
    endif()
    file(APPEND "${list_file}" "${entry}\n")
  endforeach()
  execute_process(COMMAND touch -d "@${CPACK_TARNOVEL_SOURCE_DATE_EPOCH}" ${entries}
                  WORKING_DIRECTORY "${unpacked}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${package}: could not stamp the unpacked files")
  endif()
  file(REMOVE "${package}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${ZIP} -X -D -9 -q "${package}" -@
                  INPUT_FILE "${list_file}" WORKING_DIRECTORY "${unpacked}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${package}: zip could not make it anew")
  endif()
  file(REMOVE_RECURSE "${unpacked}")
  file(REMOVE "${list_file}")
endforeach()
