# Warnings are errors in our own code only; third-party headers come in as system headers.
function(quorvel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-missing-field-initializers)
  # GCC 12 takes Asio's coroutine frames, allocated and freed by the frame's own operators, for a
  # mismatched new and delete.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-mismatched-new-delete)
  endif()
  # GCC 12's bounds, overflow and uninitialised-use checks misfire on inlined std::string
  # concatenation and on moving a std::variant that holds a vector in optimised builds (its known
  # false positives); they stay warnings there rather than stopping the build.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-error=array-bounds -Wno-error=stringop-overflow
                                             -Wno-error=restrict -Wno-error=maybe-uninitialized)
  endif()
endfunction()

# The files below dir matching glob, leaving out the folders named after EXCLUDE.
function(quorvel_glob out dir glob)
  cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/${glob})
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER found EXCLUDE REGEX "^${dir}/${ex}/")
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# A folder's sources: *.cpp below it, leaving out unit tests (*.test.cpp) and the folders named.
function(quorvel_sources out dir)
  quorvel_glob(found ${dir} *.cpp ${ARGN})
  list(FILTER found EXCLUDE REGEX "\\.test\\.cpp$")
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# A folder's unit tests: *.test.cpp below it, leaving out the folders named.
function(quorvel_unit_tests out dir)
  quorvel_glob(found ${dir} *.test.cpp ${ARGN})
  set(${out} ${found} PARENT_SCOPE)
endfunction()
