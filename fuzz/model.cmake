# Fuzz target for the console model: arbitrary operation sequences with arbitrary arguments.
# The model's sources are compiled into the target itself so that they carry the fuzzer's
# coverage instrumentation (the console_model library of this tree is built without it).
get_target_property(modelSources console_model SOURCES)
add_executable(model_fuzzer
  ${CMAKE_CURRENT_LIST_DIR}/model_fuzzer.cpp
  ${modelSources}
  ${PROJECT_SOURCE_DIR}/console/headless_device.cpp)
target_include_directories(model_fuzzer PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_options(model_fuzzer PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
target_link_options(model_fuzzer PRIVATE -fsanitize=fuzzer,address,undefined)
