# quorvane_add_test(<name> SOURCES <files...> [GUI] [LABELS <labels...>] [FIXTURES <fixtures...>])
# One QtTest program per area. Core tests link only the widget-free library; GUI tests run offscreen.
# Every test gets a HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR of its own, emptied before each run, so
# the program's folders, and the socket that keeps it to one running copy, land in the build tree.
function(quorvane_add_test name)
  cmake_parse_arguments(T "GUI" "TIMEOUT" "SOURCES;LABELS;FIXTURES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_GUI)
    target_link_libraries(${name} PRIVATE quorvane_gui quorvane_core Qt6::Test ${T_LIBS})
  else()
    target_link_libraries(${name} PRIVATE quorvane_core Qt6::Test ${T_LIBS})
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE QUORVANE_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  set(home ${CMAKE_BINARY_DIR}/testhome/${name})
  # Each run starts from an empty home: what a run leaves there (the launch count among it) must not
  # change the next one. exec keeps the test's own process, so time-outs and signals reach it.
  add_test(NAME ${name} COMMAND sh -c "rm -rf \"$1\" && mkdir -p \"$1\" && mkdir -m 700 \"$1/.runtime\" && exec \"$2\"" sh ${home} $<TARGET_FILE:${name}>)
  set(timeout 120)
  if(T_TIMEOUT)
    set(timeout ${T_TIMEOUT})
  endif()
  set(env "QT_QPA_PLATFORM=offscreen;HOME=${home};XDG_CONFIG_HOME=${home}/.config;XDG_RUNTIME_DIR=${home}/.runtime;QUORVANE_TEST_HOME=${home}")
  if(QUORVANE_SANITIZE) # the sanitizers make a test several times slower
    math(EXPR timeout "${timeout} * 3")
    list(APPEND env "QUORVANE_TEST_TIME_SCALE=4")
  endif()
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${env}"
    TIMEOUT ${timeout})
  # The tests that start the mail server also run as an unprivileged user in CI (.ci/run), which runs
  # as root otherwise: the server starts differently for each.
  if("dovecot" IN_LIST T_FIXTURES)
    list(APPEND T_LABELS mailserver)
  endif()
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
  if(T_FIXTURES)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "${T_FIXTURES}")
  endif()
endfunction()
