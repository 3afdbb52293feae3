# libFuzzer targets, built only by clang and left out of the default build; scripts/fuzz
# configures build-fuzz with clang-19, builds and runs them: the JSON reader and field tables,
# graph file import, HTTP/1.1 heads and HTTP/2 connections on the real server.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # Line tables only (-g1): the sanitizers' reports still name file and line, and the targets
  # compile in less processor time than with full debug info.
  set(TESSARIN_FUZZ_CODEGEN -g1 -O1)
  # Warnings are errors as in the core, but for one: libstdc++ 12's std::stable_sort calls its own
  # deprecated get_temporary_buffer, which clang (unlike g++) reports at our call.
  set(TESSARIN_FUZZ_FLAGS -Werror -Wno-deprecated-declarations ${TESSARIN_FUZZ_CODEGEN}
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
  function(tessarin_fuzz_target name)
    add_executable(${name} EXCLUDE_FROM_ALL ${ARGN})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src)
    target_compile_options(${name} PRIVATE ${TESSARIN_FUZZ_FLAGS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  endfunction()

  file(GLOB TESSARIN_JSON_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/json/*.cpp)
  tessarin_fuzz_target(fuzz_json_reader ${CMAKE_SOURCE_DIR}/fuzz/json_reader_fuzz.cpp ${TESSARIN_JSON_SOURCES}
    ${CMAKE_SOURCE_DIR}/src/records/field_table.cpp)

  # The server's own sources: its connections, TLS for the server and what they use.
  set(TESSARIN_SERVER_SOURCES)
  foreach(file http_server http1_connection http1_head http2_connection http_message runtime tls_handshake
      tls_http1_connection tls_http2_connection tls_socket)
    list(APPEND TESSARIN_SERVER_SOURCES ${CMAKE_SOURCE_DIR}/src/net/${file}.cpp)
  endforeach()
  list(APPEND TESSARIN_SERVER_SOURCES ${CMAKE_SOURCE_DIR}/src/tls/server_config.cpp
    ${CMAKE_SOURCE_DIR}/src/tls/openssl_error.cpp ${CMAKE_SOURCE_DIR}/src/util/memory_reuse.cpp
    ${CMAKE_SOURCE_DIR}/src/util/panic.cpp ${CMAKE_SOURCE_DIR}/src/util/result.cpp
    ${CMAKE_SOURCE_DIR}/src/util/unicode.cpp)
  add_library(tessarin_fuzz_server STATIC EXCLUDE_FROM_ALL ${TESSARIN_SERVER_SOURCES})
  target_include_directories(tessarin_fuzz_server PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(tessarin_fuzz_server PRIVATE ${TESSARIN_FUZZ_CODEGEN}
    -fsanitize=fuzzer-no-link,address,undefined)
  target_compile_definitions(tessarin_fuzz_server PUBLIC BOOST_ASIO_NO_DEPRECATED)
  target_link_libraries(tessarin_fuzz_server PUBLIC Threads::Threads Boost::headers PkgConfig::NGHTTP2 OpenSSL::SSL
    OpenSSL::Crypto PkgConfig::ICU)
  foreach(target http2_connection http1_head)
    tessarin_fuzz_target(fuzz_${target} ${CMAKE_SOURCE_DIR}/fuzz/${target}_fuzz.cpp)
    target_link_libraries(fuzz_${target} PRIVATE tessarin_fuzz_server)
  endforeach()

  # Graph files: their reader, the records, the database, the tabs and the import and export commands.
  file(GLOB_RECURSE TESSARIN_GRAPH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/json/*.cpp
    ${CMAKE_SOURCE_DIR}/src/records/*.cpp ${CMAKE_SOURCE_DIR}/src/db/*.cpp ${CMAKE_SOURCE_DIR}/src/util/*.cpp)
  foreach(file graph_import graph_export graph_hash graph_file node_rows edge_rows region_rows settings_loader)
    list(APPEND TESSARIN_GRAPH_SOURCES ${CMAKE_SOURCE_DIR}/src/commands/${file}.cpp)
  endforeach()
  list(APPEND TESSARIN_GRAPH_SOURCES ${CMAKE_SOURCE_DIR}/src/app/tabs.cpp)
  add_library(tessarin_fuzz_graph STATIC EXCLUDE_FROM_ALL ${TESSARIN_GRAPH_SOURCES})
  target_include_directories(tessarin_fuzz_graph PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(tessarin_fuzz_graph PRIVATE -Wno-deprecated-declarations ${TESSARIN_FUZZ_CODEGEN}
    -fsanitize=fuzzer-no-link,address,undefined)
  target_link_libraries(tessarin_fuzz_graph PUBLIC Threads::Threads SQLite::SQLite3 PkgConfig::ICU)
  tessarin_fuzz_target(fuzz_graph_import ${CMAKE_SOURCE_DIR}/fuzz/graph_import_fuzz.cpp)
  target_link_libraries(fuzz_graph_import PRIVATE tessarin_fuzz_graph)
endif()
