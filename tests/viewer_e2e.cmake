# End-to-end walk of the real issueview in a pseudo-terminal, read back through libvterm.
if(TARGET pty_screen AND TARGET issueview)
  add_executable(viewer_e2e_test ${CMAKE_CURRENT_LIST_DIR}/e2e/viewer_walk_test.cpp)
  target_link_libraries(viewer_e2e_test PRIVATE pty_screen issue_content console_cp437
                        GTest::gtest_main)
  target_include_directories(viewer_e2e_test PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(viewer_e2e_test PRIVATE
                             ISSUEVIEW_PATH="$<TARGET_FILE:issueview>")
  add_dependencies(viewer_e2e_test issueview)
  gtest_discover_tests(viewer_e2e_test PROPERTIES TIMEOUT 120)
endif()
