# libFuzzer target for the content tool's source readers (clang only).
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(content_dir ${PROJECT_SOURCE_DIR}/tools/content)
  add_executable(content_source_fuzzer
    ${content_dir}/content_source_fuzzer.cpp
    ${content_dir}/source_text.cpp
    ${content_dir}/picture_source.cpp
    ${content_dir}/picture_rules.cpp
    ${content_dir}/form_rules.cpp
    ${content_dir}/article_source.cpp
    ${content_dir}/sources.cpp
    ${content_dir}/bin_import.cpp
    ${PROJECT_SOURCE_DIR}/console/cp437.cpp)
  target_include_directories(content_source_fuzzer PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(content_source_fuzzer PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(content_source_fuzzer PRIVATE -fsanitize=fuzzer,address,undefined)
endif()
