# libFuzzer target for the key decoder (clang only).
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_executable(decoder_fuzzer
    ${CMAKE_CURRENT_LIST_DIR}/decoder_fuzzer.cpp
    ${PROJECT_SOURCE_DIR}/console/key_decoder.cpp
    ${PROJECT_SOURCE_DIR}/console/cp437.cpp)
  target_include_directories(decoder_fuzzer PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(decoder_fuzzer PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(decoder_fuzzer PRIVATE -fsanitize=fuzzer,address,undefined)
endif()
