# The real terminal device: CP437 glyph tables, key decoder and renderer (pure, unit-tested), and
# the device that drives a tty with them. Programs link console_terminal.
add_library(console_cp437 STATIC ${CMAKE_CURRENT_LIST_DIR}/cp437.cpp)
target_include_directories(console_cp437 PUBLIC ${PROJECT_SOURCE_DIR})

add_library(console_terminal_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/key_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/renderer.cpp)
target_link_libraries(console_terminal_core PUBLIC console_cp437)

if(ISSUE_TESTS)
  if(NOT TARGET PkgConfig::VTERM)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(VTERM REQUIRED IMPORTED_TARGET vterm)
  endif()
  add_executable(console_terminal_test
    ${CMAKE_CURRENT_LIST_DIR}/cp437_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/key_decoder_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/renderer_test.cpp)
  target_link_libraries(console_terminal_test PRIVATE console_terminal_core PkgConfig::VTERM
    GTest::gtest_main)
  gtest_discover_tests(console_terminal_test)
endif()

# The device itself: programs link this next to nothing else of the console.
add_library(console_terminal OBJECT
  ${CMAKE_CURRENT_LIST_DIR}/terminal_device.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal_modes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal_signals.cpp)
target_link_libraries(console_terminal PUBLIC console_model console_terminal_core)
