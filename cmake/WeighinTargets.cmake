# Helpers shared by every folder: warnings for our own targets, trimmed programs and a way to add
# every child folder that has a CMakeLists.txt, so folders can be added without editing parents.

# Every function and data object goes in a section of its own, so that a program linked with
# weighin_trim_program() leaves out what it cannot reach and maps fewer pages of code.
add_compile_options(-ffunction-sections -fdata-sections)

function(weighin_trim_program target)
  target_link_options(${target} PRIVATE -Wl,--gc-sections)
endfunction()

function(weighin_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
  if(WEIGHIN_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # GCC 12's flow analysis reports these inside the standard library (std::regex,
      # std::string concatenation) once optimised or instrumented; they stay warnings.
      target_compile_options(${target} PRIVATE -Wno-error=maybe-uninitialized -Wno-error=restrict)
    endif()
  endif()
endfunction()

# Adds every direct child folder of the current source folder that holds a CMakeLists.txt,
# in name order. EXCLUDE lists folder names that the caller adds itself; the cache list
# WEIGHIN_SKIP_DIRS leaves folders out of a local build (for work in progress).
function(weighin_add_children)
  cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt
       AND NOT child IN_LIST ARG_EXCLUDE
       AND NOT child IN_LIST WEIGHIN_SKIP_DIRS)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# A GoogleTest binary: weighin_test(NAME sources... LIBS libs...)
function(weighin_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  weighin_warnings(${name})
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${ARG_LABELS}"
                       WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
endfunction()
