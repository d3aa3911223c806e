# The pseudo-terminal harness that end-to-end tests run the real programs in, and its own test.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VTERM REQUIRED IMPORTED_TARGET vterm)

add_library(pty_screen STATIC ${CMAKE_CURRENT_LIST_DIR}/e2e/pty_screen.cpp)
target_include_directories(pty_screen PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(pty_screen PUBLIC PkgConfig::VTERM util)

add_executable(pty_screen_test ${CMAKE_CURRENT_LIST_DIR}/e2e/pty_screen_test.cpp)
target_link_libraries(pty_screen_test PRIVATE pty_screen GTest::gtest_main)
gtest_discover_tests(pty_screen_test)
