# The terminal renderer's bytes against a naive repaint, Esc latency on the console probe in a
# pseudo-terminal, and heap allocations over a long run.
add_executable(console_bench ${CMAKE_CURRENT_LIST_DIR}/console_bench.cpp)
target_link_libraries(console_bench PRIVATE console_terminal_core issue_content util)
set_target_properties(console_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
if(TARGET console_probe)
  target_compile_definitions(console_bench PRIVATE
                             CONSOLE_PROBE_PATH="$<TARGET_FILE:console_probe>")
  add_dependencies(console_bench console_probe)
endif()

# The viewer's LD_PRELOAD allocation counter, when its piece (read after this one) builds it.
function(console_bench_use_malloc_counter)
  if(TARGET viewer_malloc_counter AND TARGET console_probe)
    target_compile_definitions(console_bench PRIVATE
                               MALLOC_COUNTER_PATH="$<TARGET_FILE:viewer_malloc_counter>")
    add_dependencies(console_bench viewer_malloc_counter)
  endif()
endfunction()
cmake_language(DEFER CALL console_bench_use_malloc_counter)
