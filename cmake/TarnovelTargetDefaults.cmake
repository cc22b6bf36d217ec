# The compile and link options every target of the project carries: the warnings, and with
# TARNOVEL_SANITIZE the sanitizers. They are set on the project's own targets only, so that
# a library built from source beside them (GoogleTest in the Windows cross build) keeps its
# own flags and its warnings stay out of ours.

# With TARNOVEL_DEBIAN_BUILDFLAGS (the release preset sets it), the hardening flags that
# Debian builds its own packages with, as dpkg-buildflags gives them with every hardening
# feature on: stack protector, fortified string functions, read-only relocations bound at
# start. The .deb is made from that build.
set(TARNOVEL_HARDENING_COMPILE_OPTIONS)
set(TARNOVEL_HARDENING_LINK_OPTIONS)
if(TARNOVEL_DEBIAN_BUILDFLAGS AND NOT TARNOVEL_SANITIZE AND NOT WIN32)
  find_program(DPKG_BUILDFLAGS dpkg-buildflags)
  if(DPKG_BUILDFLAGS)
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
      execute_process(
          COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                  ${DPKG_BUILDFLAGS} --get ${kind}
          WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
          OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
      separate_arguments(flags UNIX_COMMAND "${flags}")
      if(kind STREQUAL "LDFLAGS")
        list(APPEND TARNOVEL_HARDENING_LINK_OPTIONS ${flags})
      else()
        list(APPEND TARNOVEL_HARDENING_COMPILE_OPTIONS ${flags})
      endif()
    endforeach()
    message(STATUS "Debian build flags: ${TARNOVEL_HARDENING_COMPILE_OPTIONS} "
                   "${TARNOVEL_HARDENING_LINK_OPTIONS}")
  else()
    message(STATUS "dpkg-buildflags not found (dpkg-dev): built without Debian's hardening flags")
  endif()
endif()

# tarnovel_target_defaults(TARGET...): gives each target the project's options.
function(tarnovel_target_defaults)
  foreach(target IN LISTS ARGN)
    if(MSVC)
      target_compile_options(${target} PRIVATE /W4)
    else()
      target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
    endif()
    if(TARNOVEL_SANITIZE)
      # Every object file instrumented, the engine's as much as a test's, so that a fault
      # in either is caught where it happens; the link brings in the run-times.
      target_compile_options(${target} PRIVATE -fsanitize=address,undefined
                                               -fno-sanitize-recover=all -fno-omit-frame-pointer)
      target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    endif()
    target_compile_options(${target} PRIVATE ${TARNOVEL_HARDENING_COMPILE_OPTIONS})
    target_link_options(${target} PRIVATE ${TARNOVEL_HARDENING_LINK_OPTIONS})
    set_property(TARGET ${target} PROPERTY TARNOVEL_DEFAULTS ON)
  endforeach()
endfunction()

# tarnovel_check_target_defaults(): stops the configure step when a compiled target made in
# the project's own directories lacks the options, so that a new test or tool cannot miss
# the sanitizers by being forgotten. Call it once, after every directory is added.
function(tarnovel_check_target_defaults)
  set(missing)
  set(directories ${PROJECT_SOURCE_DIR})
  while(directories)
    list(POP_FRONT directories directory)
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
      cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${subdirectory}" NORMALIZE inside)
      if(inside)
        list(APPEND directories ${subdirectory})
      endif()
    endforeach()
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      get_target_property(defaults ${target} TARNOVEL_DEFAULTS)
      # Object libraries are left out: the only ones are Qt's compiled resources, which
      # take the options of the library they belong to.
      if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY)$"
         AND NOT defaults)
        list(APPEND missing ${target})
      endif()
    endforeach()
  endwhile()
  if(missing)
    message(FATAL_ERROR "Targets without tarnovel_target_defaults(): ${missing}")
  endif()
endfunction()
