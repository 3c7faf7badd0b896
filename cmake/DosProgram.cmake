# The shared shape of the three programs. Every program folder holds
#   port/   the interfaces its logic calls (headers only)
#   core/   the logic: it sees port/ and nothing else of the system
#   posix/  the real implementations of port/ over POSIX and system libraries
#   fake/   in-memory doubles of port/ for tests and fuzzing (no GoogleTest)
# with tests beside what they test (core/tests/, posix/tests/), e2e/ for the built program,
# fuzz/ for libFuzzer targets. A layer folder may itself hold such a set (tarvin's machine).

set(DOS_LAYER_CHECK_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/CheckCoreIncludes.cmake)
set(DOS_SYMBOL_CHECK_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/CheckSymbols.cmake)
set(DOS_CORE_SYMBOLS ${CMAKE_CURRENT_LIST_DIR}/core-symbols.allow)
set(DOS_FAKE_SYMBOLS ${CMAKE_CURRENT_LIST_DIR}/fake-symbols.allow)

# The files of the static libraries among <links> and of those they link in turn.
function(dos_static_files out)
  set(files)
  set(seen)
  set(pending ${ARGN})
  while(pending)
    list(POP_FRONT pending link)
    if(NOT TARGET ${link} OR link IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${link})
    get_target_property(type ${link} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      list(APPEND files $<TARGET_FILE:${link}>)
    endif()
    get_target_property(more ${link} INTERFACE_LINK_LIBRARIES)
    if(more)
      list(APPEND pending ${more})
    endif()
  endwhile()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# dos_layers(<name> DIR <folder> PROGRAM <program> [NO_PORT]
#            [CORE_LINKS <targets>...] [POSIX_LINKS <targets>...] [FAKE_LINKS <targets>...])
#
# Makes from <folder>/{port,core,posix,fake}/*.cpp (the folders that exist):
#   <name>_port    INTERFACE library: the include path <folder>/port
#   <name>_core    the logic; its include path is core/ and port/ only, it links only
#                  CORE_LINKS: other ports, and cores below it that see only the standard library
#   <name>_posix   the real implementations (links <name>_port, CORE_LINKS and POSIX_LINKS)
#   <name>_fake    the doubles (links <name>_port, CORE_LINKS and FAKE_LINKS)
# A set with NO_PORT has no interfaces of its own, so no <name>_port.
# With FUZZ, a <name>_<layer>_fuzzing twin of each library, compiled with coverage
# instrumentation for libFuzzer. With BUILD_TESTING, the test <program>.layout.<name>: no
# header outside the C++ standard library and the ports is included by port/ or core/; and
# for core and fake, <program>.symbols.<name>_<layer>: the
# library uses nothing but its program's libraries it links and the symbols of
# cmake/core-symbols.allow (fake: and cmake/fake-symbols.allow), checked with nm.
function(dos_layers name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "NO_PORT" "DIR;PROGRAM"
                        "CORE_LINKS;POSIX_LINKS;FAKE_LINKS")
  set(dir ${CMAKE_CURRENT_SOURCE_DIR}/${arg_DIR})

  # Every layer links what the core builds on directly, so that a fuzzing twin gets the twins.
  set(base_links ${arg_CORE_LINKS})
  set(allowed_dirs ${dir}/core)
  if(NOT arg_NO_PORT)
    add_library(${name}_port INTERFACE)
    target_include_directories(${name}_port INTERFACE ${dir}/port)
    list(PREPEND base_links ${name}_port)
    list(APPEND allowed_dirs ${dir}/port)
  endif()
  foreach(port ${arg_CORE_LINKS})
    get_target_property(port_dirs ${port} INTERFACE_INCLUDE_DIRECTORIES)
    list(APPEND allowed_dirs ${port_dirs})
  endforeach()

  foreach(layer core posix fake)
    file(GLOB sources CONFIGURE_DEPENDS ${dir}/${layer}/*.cpp)
    if(NOT sources)
      continue()
    endif()
    string(TOUPPER ${layer} LAYER)
    set(links ${base_links})
    if(NOT layer STREQUAL "core")
      list(APPEND links ${arg_${LAYER}_LINKS})
    endif()
    set(targets ${name}_${layer})
    if(FUZZ)
      list(APPEND targets ${name}_${layer}_fuzzing)
    endif()
    foreach(target ${targets})
      add_library(${target} STATIC ${sources})
      target_include_directories(${target} PUBLIC ${dir}/${layer})
      # Without tests the doubles are built only for what links them (benchmarks, fuzzing).
      if(layer STREQUAL "fake" AND NOT BUILD_TESTING)
        set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
      endif()
      if(target MATCHES "_fuzzing$")
        target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
        # A fuzzing twin links the fuzzing twins of what it links, where they exist.
        set(twin_links)
        foreach(link ${links})
          if(TARGET ${link}_fuzzing)
            list(APPEND twin_links ${link}_fuzzing)
          else()
            list(APPEND twin_links ${link})
          endif()
        endforeach()
        target_link_libraries(${target} PUBLIC ${twin_links})
      else()
        target_link_libraries(${target} PUBLIC ${links})
      endif()
    endforeach()

    if(BUILD_TESTING AND NOT layer STREQUAL "posix")
      set(allow_lists ${DOS_CORE_SYMBOLS})
      if(layer STREQUAL "fake")
        list(APPEND allow_lists ${DOS_FAKE_SYMBOLS})
      endif()
      dos_static_files(providers ${links})
      add_test(NAME ${arg_PROGRAM}.symbols.${name}_${layer}
               COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DLIBRARY=$<TARGET_FILE:${name}_${layer}>
                       "-DPROVIDERS=${providers}" "-DALLOW_LISTS=${allow_lists}"
                       -P ${DOS_SYMBOL_CHECK_SCRIPT})
    endif()
  endforeach()

  if(BUILD_TESTING)
    add_test(NAME ${arg_PROGRAM}.layout.${name}
             COMMAND ${CMAKE_COMMAND} -DLAYER_DIR=${dir} "-DALLOWED_DIRS=${allowed_dirs}"
                     -P ${DOS_LAYER_CHECK_SCRIPT})
  endif()
endfunction()

# dos_program(<program> MAIN <source> LINKS <targets>... [MANUAL <page.1>]
#             [COMPLETION <script.bash>])
# The executable <program>, installed with its manual page and its bash completion, which
# bash-completion loads by the program's name.
function(dos_program program)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "MAIN;MANUAL;COMPLETION" "LINKS")
  add_executable(${program} ${arg_MAIN})
  target_link_libraries(${program} PRIVATE ${arg_LINKS})
  install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(arg_MANUAL)
    install(FILES ${arg_MANUAL} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
  if(arg_COMPLETION)
    install(FILES ${arg_COMPLETION} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
            RENAME ${program})
  endif()
endfunction()

# dos_tests(<program> <executable> SOURCES <files>... LINKS <targets>...
#           [PROGRAMS <executables the tests run>...] [TIMEOUT <seconds>])
# A GoogleTest executable whose tests are named <program>.<Suite>.<Test>, labelled "logic"
# when its sources are all in core/tests/. Each built program it runs is passed in as the
# macro <NAME>_PROGRAM ("kwendar" gives KWENDAR_PROGRAM).
function(dos_tests program executable)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "TIMEOUT" "SOURCES;LINKS;PROGRAMS")
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 120)
  endif()
  add_executable(${executable} ${arg_SOURCES})
  target_link_libraries(${executable} PRIVATE ${arg_LINKS} GTest::gtest_main)
  foreach(built ${arg_PROGRAMS})
    string(TOUPPER ${built} macro)
    string(REPLACE "-" "_" macro ${macro})
    target_compile_definitions(${executable} PRIVATE ${macro}_PROGRAM="$<TARGET_FILE:${built}>")
    add_dependencies(${executable} ${built})
  endforeach()
  # The logic's tests (all in core/tests/) need nothing of the system, so a package build
  # runs them: they carry the label "logic".
  set(outside_core ${arg_SOURCES})
  list(FILTER outside_core EXCLUDE REGEX "(^|/)core/tests/[^/]+$")
  set(labels)
  if(NOT outside_core)
    set(labels LABELS logic)
  endif()
  gtest_discover_tests(${executable} TEST_PREFIX "${program}." DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT ${arg_TIMEOUT} ${labels})
endfunction()

# dos_fuzz_target(<program> <name> SOURCES <files>... LINKS <targets>...
#                 [SEEDS <folders>...] [SEED_FIXTURE <fixture>] [MAX_LEN <bytes>])
# A libFuzzer executable <program>_fuzz_<name> (FUZZ builds only), run as the test
# <program>.fuzz.<name> for DOS_FUZZ_SECONDS from a fresh corpus and the seeds.
set(DOS_FUZZ_SECONDS 20 CACHE STRING "Seconds each fuzz target runs as a test")
function(dos_fuzz_target program name)
  if(NOT FUZZ)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "SEED_FIXTURE;MAX_LEN" "SOURCES;LINKS;SEEDS")
  if(NOT arg_MAX_LEN)
    set(arg_MAX_LEN 4096)
  endif()
  set(target ${program}_fuzz_${name})
  add_executable(${target} ${arg_SOURCES})
  target_link_libraries(${target} PRIVATE ${arg_LINKS})
  target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  if(NOT BUILD_TESTING)
    return()
  endif()
  set(work ${CMAKE_CURRENT_BINARY_DIR}/corpus_${name})
  list(TRANSFORM arg_SEEDS PREPEND "'")
  list(TRANSFORM arg_SEEDS APPEND "'")
  list(JOIN arg_SEEDS " " seeds)
  add_test(NAME ${program}.fuzz.${name}
           COMMAND sh -c "rm -rf '${work}' && mkdir -p '${work}' && \
                          '$<TARGET_FILE:${target}>' -max_total_time=${DOS_FUZZ_SECONDS} \
                          -timeout=10 -rss_limit_mb=2048 -max_len=${arg_MAX_LEN} \
                          -print_final_stats=1 '${work}' ${seeds}")
  math(EXPR limit "${DOS_FUZZ_SECONDS} * 4 + 60")
  set_tests_properties(${program}.fuzz.${name} PROPERTIES TIMEOUT ${limit})
  if(arg_SEED_FIXTURE)
    set_tests_properties(${program}.fuzz.${name} PROPERTIES FIXTURES_REQUIRED ${arg_SEED_FIXTURE})
  endif()
endfunction()
