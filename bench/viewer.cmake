# The viewer's benchmark: bytes and time to the frame per key, measured on the real issueview in
# a pseudo-terminal, and allocations after start-up counted by an LD_PRELOAD counter.
if(TARGET pty_screen AND TARGET issueview)
  add_library(viewer_malloc_counter SHARED ${CMAKE_CURRENT_LIST_DIR}/viewer_malloc_counter.c)
  set_target_properties(viewer_malloc_counter PROPERTIES
                        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  add_executable(viewer_bench ${CMAKE_CURRENT_LIST_DIR}/viewer_bench.cpp)
  target_link_libraries(viewer_bench PRIVATE pty_screen)
  target_compile_definitions(viewer_bench PRIVATE
                             ISSUEVIEW_PATH="$<TARGET_FILE:issueview>"
                             MALLOC_COUNTER_PATH="$<TARGET_FILE:viewer_malloc_counter>")
  set_target_properties(viewer_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  add_dependencies(viewer_bench issueview viewer_malloc_counter)
endif()
