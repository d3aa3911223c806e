# The console's display-memory model (pure, no device) and the headless device for tests.
add_library(console_model STATIC
  ${CMAKE_CURRENT_LIST_DIR}/break_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/console_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/display_memory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/key_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/line_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/runtime_error.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/write_text.cpp)
target_include_directories(console_model PUBLIC ${PROJECT_SOURCE_DIR})

# A device is an object library so that a program links exactly one of them next to the model.
add_library(console_headless OBJECT ${CMAKE_CURRENT_LIST_DIR}/headless_device.cpp)
target_link_libraries(console_headless PUBLIC console_model)

if(ISSUE_TESTS)
  add_executable(console_model_test
    ${CMAKE_CURRENT_LIST_DIR}/display_memory_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/text_window_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/write_text_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/line_input_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/program_end_test.cpp)
  target_link_libraries(console_model_test PRIVATE console_headless GTest::gtest_main)
  gtest_discover_tests(console_model_test)
endif()
