# ravk_add_gtest(NAME SOURCES... LIBS ...): a GoogleTest executable run by ctest.
# ravk_add_qtest(NAME SOURCES... LIBS ...): a Qt Test executable run offscreen.
# Every test runs with a UTF-8 locale.
set(RAVK_TEST_ENV "LANG=C.UTF-8" "LC_ALL=C.UTF-8" "QT_QPA_PLATFORM=offscreen")

function(ravk_add_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main ravktestsupport)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${RAVK_TEST_ENV}")
endfunction()

function(ravk_add_qtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE ${T_LIBS} Qt5::Test Qt5::Widgets ravktestsupport)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${RAVK_TEST_ENV}")
endfunction()
