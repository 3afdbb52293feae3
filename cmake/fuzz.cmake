# libFuzzer target for the JSON reader and the field tables. Defined only when the
# compiler is clang, and left out of the default build:
#   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DTESSARIN_BUILD_TESTS=OFF
#   cmake --build build-fuzz --target fuzz_json_reader
#   build-fuzz/fuzz_json_reader -max_total_time=60 fuzz/corpus
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_executable(fuzz_json_reader EXCLUDE_FROM_ALL
    ${CMAKE_SOURCE_DIR}/fuzz/json_reader_fuzz.cpp
    ${CMAKE_SOURCE_DIR}/src/json/reader.cpp
    ${CMAKE_SOURCE_DIR}/src/json/write.cpp
    ${CMAKE_SOURCE_DIR}/src/records/field_table.cpp)
  target_include_directories(fuzz_json_reader SYSTEM BEFORE PRIVATE ${CMAKE_SOURCE_DIR}/fuzz/compat)
  target_include_directories(fuzz_json_reader PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(fuzz_json_reader PRIVATE
    -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
  target_link_options(fuzz_json_reader PRIVATE -fsanitize=fuzzer,address,undefined)
endif()
