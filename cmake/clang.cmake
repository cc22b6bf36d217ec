# The compiler of the sanitizer and fuzz builds: the newest clang++-N whose fuzzer and
# sanitizer runtimes are installed, else plain clang++. Debian names each clang by its
# version (clang-14 on Debian 12, clang-19 on Debian 13) and ships its runtimes apart, in
# libclang-rt-N-dev, so a clang without them cannot link these builds. scripts/lib.sh
# installs the pair each release ships; -DCMAKE_CXX_COMPILER=... chooses another.
if(NOT CMAKE_CXX_COMPILER)
  file(GLOB _tarnovel_clangs /usr/bin/clang++-[0-9]*)
  list(SORT _tarnovel_clangs COMPARE NATURAL ORDER DESCENDING)
  foreach(_tarnovel_clang IN LISTS _tarnovel_clangs)
    string(REGEX MATCH "[0-9]+$" _tarnovel_clang_version "${_tarnovel_clang}")
    file(GLOB_RECURSE _tarnovel_fuzzer_runtime
         /usr/lib/llvm-${_tarnovel_clang_version}/lib/clang/*/libclang_rt.fuzzer*.a)
    if(_tarnovel_fuzzer_runtime)
      set(CMAKE_CXX_COMPILER ${_tarnovel_clang})
      break()
    endif()
  endforeach()
  if(NOT CMAKE_CXX_COMPILER)
    find_program(_tarnovel_plain_clang clang++)
    if(NOT _tarnovel_plain_clang)
      message(FATAL_ERROR "No clang with its sanitizer runtimes: scripts/test installs the "
                          "pair this Debian release ships (TARNOVEL_SANITIZER_PACKAGES in "
                          "scripts/lib.sh).")
    endif()
    set(CMAKE_CXX_COMPILER ${_tarnovel_plain_clang})
  endif()
endif()
