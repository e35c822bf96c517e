# The fuzz build compiles the application with clang, which refuses some things GCC lets pass. Every
# C++ source the fuzz targets link is compiled here as the fuzz preset compiles it (clang, its flags,
# warnings as errors), stopping before code generation. Each source is a build step of this build's
# own graph, so the checks share the build's jobs and run beside its other compiles, and ninja checks
# again only the sources a change touched (clang's depfile names the headers each one read).
#
# The fuzz preset is configured into a folder of this build when this build is configured; its
# compile commands become the steps, every path in them absolute. They run in this folder's build
# folder, where the depfiles' paths are read from: ccache writes the paths under the checkout
# relative to where it runs. The target clang_check is part of the default build.
function(quorvel_clang_check)
  set(work ${CMAKE_BINARY_DIR}/clang-check)
  find_program(QUORVEL_CLANGXX clang++)
  find_program(QUORVEL_JQ jq)
  if(NOT QUORVEL_CLANGXX OR NOT QUORVEL_JQ)
    # A build without them would pass for checked: the test says what is missing.
    add_test(NAME builds_with_clang COMMAND ${CMAKE_COMMAND} -E echo "clang++ or jq is not installed (scripts/test installs them)")
    set_tests_properties(builds_with_clang PROPERTIES WILL_FAIL ON)
    return()
  endif()

  execute_process(
    COMMAND ${CMAKE_COMMAND} --preset fuzz -B ${work} -DQUORVEL_SQLITE_DIR=${QUORVEL_SQLITE_DIR}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    OUTPUT_FILE ${work}.configure.log ERROR_FILE ${work}.configure.log
    RESULT_VARIABLE configured)
  if(NOT configured EQUAL 0)
    file(READ ${work}.configure.log log)
    message(FATAL_ERROR "The fuzz preset could not be configured for the clang check:\n${log}")
  endif()

  # The C++ units of the libraries and programs the fuzz targets are made of, one a line: its folder,
  # its output, its source and its command, between tabs. SQLite's C is not ours; the sources the
  # fuzz build generates (the embedded prompt texts, a table of strings) are left out: making them
  # would build what their targets depend on.
  set(units [=[.[] | select(.command | test(" -o [^ ]*/(quorvel_app|quorvel_core|quorvel_text|[a-z_]+_fuzz)\\.dir/"))
                   | select(.file | test("\\.(cpp|cxx)$"))
                   | select((.file | startswith($work + "/")) and (.file | endswith("cmake_pch.hxx.cxx") | not) | not)
                   | [.directory, (.command | capture(" -o (?<o>[^ ]+) ").o), .file, .command] | join("\t")]=])
  execute_process(
    COMMAND ${QUORVEL_JQ} -r --arg work ${work} ${units} ${work}/compile_commands.json
    OUTPUT_FILE ${work}/units.txt RESULT_VARIABLE listed)
  file(STRINGS ${work}/units.txt lines)
  if(NOT listed EQUAL 0 OR NOT lines)
    message(FATAL_ERROR "The fuzz build names no sources for the clang check")
  endif()

  # The same settings as the build's own launcher, so that the answers of other clones are reused.
  set(launcher)
  if(CCACHE_PROGRAM)
    set(launcher ${ccache_launcher})
  endif()

  # A precompiled header is made for real, as its units need it, outside ccache, whose copy would name
  # the headers of the clone that made it. Every other unit is only checked.
  set(stamps)
  set(headers)
  foreach(line IN LISTS lines)
    string(REPLACE "\t" ";" fields "${line}")
    list(GET fields 0 dir)
    list(GET fields 1 out)
    list(GET fields 2 source)
    list(GET fields 3 command)
    separate_arguments(words UNIX_COMMAND "${command}")
    file(RELATIVE_PATH shown ${CMAKE_SOURCE_DIR} ${source})
    if(source MATCHES "cmake_pch\\.hxx\\.cxx$")
      cmake_path(ABSOLUTE_PATH out BASE_DIRECTORY ${dir} OUTPUT_VARIABLE made)
      list(FIND words -o at)
      math(EXPR at "${at} + 1")
      list(REMOVE_AT words ${at})
      list(INSERT words ${at} ${made})
      list(INSERT words 1 -Xclang -fno-pch-timestamp)
      add_custom_command(OUTPUT ${made}
        COMMAND ${words} -MD -MF ${made}.d -MT ${made}
        DEPENDS ${source} DEPFILE ${made}.d
        COMMENT "Making clang's precompiled header for ${out}" VERBATIM)
      list(APPEND headers ${made})
      continue()
    endif()
    # -o and -c give way to -fsyntax-only; a stamp stands for the answer.
    list(FIND words -o at)
    list(REMOVE_AT words ${at})
    list(REMOVE_AT words ${at})
    list(REMOVE_ITEM words -c)
    set(stamp ${work}/checked/${out}.ok)
    set(needs)
    if(command MATCHES "-include-pch -Xclang ([^ ]+)")
      cmake_path(ABSOLUTE_PATH CMAKE_MATCH_1 BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE needs)
    endif()
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${launcher} ${words} -fsyntax-only -MD -MF ${stamp}.d -MT ${stamp}
      COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
      DEPENDS ${source} ${needs} DEPFILE ${stamp}.d
      COMMENT "Checking ${shown} with clang" VERBATIM)
    list(APPEND stamps ${stamp})
  endforeach()
  add_custom_target(clang_check ALL DEPENDS ${stamps})

  # A build of some targets alone leaves the check out; the test makes it current.
  add_test(NAME builds_with_clang COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target clang_check)
endfunction()
