# End-to-end tests of the terminal device: the console probe in a pseudo-terminal, read back
# through libvterm by the pty_screen harness.
add_executable(console_probe ${CMAKE_CURRENT_LIST_DIR}/e2e/console_probe.cpp)
target_link_libraries(console_probe PRIVATE console_terminal)

# The harness comes from a piece included after this one: add the test once all are read.
set(CONSOLE_E2E_DIR ${CMAKE_CURRENT_LIST_DIR})
function(console_e2e_add_test)
  if(NOT TARGET pty_screen)
    return()
  endif()
  add_executable(console_e2e_test ${CONSOLE_E2E_DIR}/e2e/console_device_test.cpp)
  target_link_libraries(console_e2e_test PRIVATE pty_screen console_cp437 GTest::gtest_main)
  target_compile_definitions(console_e2e_test PRIVATE
                             CONSOLE_PROBE_PATH="$<TARGET_FILE:console_probe>")
  add_dependencies(console_e2e_test console_probe)
  gtest_discover_tests(console_e2e_test PROPERTIES TIMEOUT 120)
endfunction()
cmake_language(DEFER CALL console_e2e_add_test)
