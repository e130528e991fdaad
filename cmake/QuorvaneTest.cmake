# quorvane_add_test(<name> SOURCES <files...> [GUI] [TIMEOUT <s>] [LABELS <labels...>] [FIXTURES <fixtures...>]
#                   [SEARCH <test functions...> [SEARCH_TIMEOUT <s>]])
# One QtTest program per area. Core tests link only the widget-free library; GUI tests run offscreen.
# Every test gets a HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR of its own, emptied before each run, so
# the program's folders, and the socket that keeps it to one running copy, land in the build tree.
# SEARCH names the functions that search over generated seeds (tests/support/Sweep.h): the test runs
# them narrowed, and <name>_search runs them at their whole width, labelled "search", which CI leaves
# out.
function(quorvane_add_test name)
  cmake_parse_arguments(T "GUI" "TIMEOUT;SEARCH_TIMEOUT" "SOURCES;LABELS;FIXTURES;LIBS;SEARCH" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE quorvane_test_deadline)
  if(T_GUI)
    target_link_libraries(${name} PRIVATE quorvane_gui quorvane_core Qt6::Test ${T_LIBS})
    set(kind gui)
  else()
    target_link_libraries(${name} PRIVATE quorvane_core Qt6::Test ${T_LIBS})
    set(kind core)
  endif()
  if(TARGET quorvane_test_headers_${kind}) # tests/CMakeLists.txt
    target_precompile_headers(${name} REUSE_FROM quorvane_test_headers_${kind})
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE QUORVANE_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  set(runs ${name})
  if(T_SEARCH)
    list(APPEND runs ${name}_search)
  endif()
  foreach(run ${runs})
    set(home ${CMAKE_BINARY_DIR}/testhome/${run})
    set(timeout 120)
    if(T_TIMEOUT)
      set(timeout ${T_TIMEOUT})
    endif()
    set(arguments)
    set(labels ${T_LABELS})
    set(env "QT_QPA_PLATFORM=offscreen;HOME=${home};XDG_CONFIG_HOME=${home}/.config;XDG_RUNTIME_DIR=${home}/.runtime;QUORVANE_TEST_HOME=${home}")
    if(run STREQUAL name AND T_SEARCH)
      list(APPEND env QUORVANE_SWEEP=narrow)
    elseif(NOT run STREQUAL name)
      set(arguments ${T_SEARCH})
      list(APPEND labels search)
      list(APPEND env QUORVANE_SWEEP=search)
      if(T_SEARCH_TIMEOUT)
        set(timeout ${T_SEARCH_TIMEOUT})
      endif()
    endif()
    # Each run starts from an empty home: what a run leaves there (the launch count among it) must not
    # change the next one. exec keeps the test's own process, so time-outs and signals reach it.
    add_test(NAME ${run} COMMAND sh -c "home=$1 program=$2; shift 2; rm -rf \"$home\" && mkdir -p \"$home\" && mkdir -m 700 \"$home/.runtime\" && exec \"$program\" \"$@\""
                                 sh ${home} $<TARGET_FILE:${name}> ${arguments})
    if(QUORVANE_SANITIZE) # the sanitizers make a test several times slower
      math(EXPR timeout "${timeout} * 3")
      list(APPEND env "QUORVANE_TEST_TIME_SCALE=4")
    endif()
    # A row that hangs is named before CTest's time-out ends the program: the whole test's time runs out
    # a little earlier in the program itself (tests/support/TestDeadline.cpp), and QtTest's watchdog of
    # a single row (5 minutes, 15 sanitized) never waits past that.
    math(EXPR deadline "${timeout} - ${timeout} / 10")
    math(EXPR least_margin "${timeout} - 15")
    if(deadline GREATER least_margin)
      set(deadline ${least_margin})
    endif()
    set(row_cap 300000)
    if(QUORVANE_SANITIZE)
      set(row_cap 900000)
    endif()
    math(EXPR row_bound "${deadline} * 1000")
    if(row_bound GREATER row_cap)
      set(row_bound ${row_cap})
    endif()
    list(APPEND env QUORVANE_TEST_DEADLINE=${deadline} QTEST_FUNCTION_TIMEOUT=${row_bound})
    set_tests_properties(${run} PROPERTIES
      ENVIRONMENT "${env}"
      TIMEOUT ${timeout})
    # The tests that start the mail server also run as an unprivileged user in CI (.ci/run), which runs
    # as root otherwise: the server starts differently for each.
    if("dovecot" IN_LIST T_FIXTURES)
      list(APPEND labels mailserver)
    endif()
    if(labels)
      set_tests_properties(${run} PROPERTIES LABELS "${labels}")
    endif()
    if(T_FIXTURES)
      set_tests_properties(${run} PROPERTIES FIXTURES_REQUIRED "${T_FIXTURES}")
    endif()
  endforeach()
endfunction()
