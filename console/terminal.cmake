# The real terminal device: CP437 glyph tables, key decoder and renderer (pure, unit-tested), and
# the device that drives a tty with them. Programs link console_terminal.
add_library(console_cp437 STATIC ${CMAKE_CURRENT_LIST_DIR}/cp437.cpp)
target_include_directories(console_cp437 PUBLIC ${PROJECT_SOURCE_DIR})

add_library(console_terminal_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/key_decoder.cpp)
target_link_libraries(console_terminal_core PUBLIC console_cp437)

if(ISSUE_TESTS)
  add_executable(console_terminal_test
    ${CMAKE_CURRENT_LIST_DIR}/cp437_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/key_decoder_test.cpp)
  target_link_libraries(console_terminal_test PRIVATE console_terminal_core GTest::gtest_main)
  gtest_discover_tests(console_terminal_test)
endif()
