# libFuzzer target for the JSON reader and the field tables, built only by clang and left out of
# the default build; scripts/fuzz configures build-fuzz with clang-19, builds and runs it.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  file(GLOB TESSARIN_JSON_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/json/*.cpp)
  add_executable(fuzz_json_reader EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/fuzz/json_reader_fuzz.cpp
    ${TESSARIN_JSON_SOURCES} ${CMAKE_SOURCE_DIR}/src/records/field_table.cpp)
  target_include_directories(fuzz_json_reader PRIVATE ${CMAKE_SOURCE_DIR}/src)
  # Warnings are errors as in the core, but for one: libstdc++ 12's std::stable_sort calls its own
  # deprecated get_temporary_buffer, which clang (unlike g++) reports at our call.
  target_compile_options(fuzz_json_reader PRIVATE -Werror -Wno-deprecated-declarations
    -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
  target_link_options(fuzz_json_reader PRIVATE -fsanitize=fuzzer,address,undefined)
endif()
