# SPDX-License-Identifier: GPL-3.0-or-later
# Builds that look for faults rather than ship: warnings as errors,
# sanitizers, and the libFuzzer targets. CMakePresets.json names the usual
# combinations (asan, tsan, fuzz).

option(CORVANE_WERROR "Treat every compiler warning as an error" OFF)
if(CORVANE_WERROR)
  add_compile_options(-Werror)
endif()

set(CORVANE_SANITIZE "" CACHE STRING
  "Sanitizers for every target, as -fsanitize= takes them (address,undefined or thread)")
if(CORVANE_SANITIZE)
  # A sanitizer finding must fail the run that meets it, not scroll past.
  add_compile_options(-fsanitize=${CORVANE_SANITIZE} -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${CORVANE_SANITIZE})
endif()

option(CORVANE_FUZZ "Build the libFuzzer targets of fuzz/ (needs clang)" OFF)
if(CORVANE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "CORVANE_FUZZ needs clang: configure with the fuzz preset")
  endif()
  # Coverage feedback from every library the targets reach.
  add_compile_options(-fsanitize=fuzzer-no-link)
  add_subdirectory(${PROJECT_SOURCE_DIR}/fuzz ${PROJECT_BINARY_DIR}/fuzz)
endif()
