# Embedded web interface: the Vite build of web/ when it exists, else a placeholder page;
# every file is brotli-compressed into a generated source (library tessarin_assets_data).
add_executable(tessarin_pack_assets ${CMAKE_SOURCE_DIR}/cmake/pack_assets.cpp)
target_link_libraries(tessarin_pack_assets PRIVATE PkgConfig::BROTLIENC)

set(TESSARIN_ASSETS_CPP ${CMAKE_BINARY_DIR}/generated/embedded_assets_data.cpp)
if(EXISTS ${CMAKE_SOURCE_DIR}/web/package.json)
  # npm as PATH has it at each configure (scripts/node-env puts a Node the web tools accept first), run
  # with its own folder first on PATH so that the tools' `node` is the one beside it.
  unset(NPM_PROGRAM CACHE)
  find_program(NPM_PROGRAM npm REQUIRED)
  get_filename_component(TESSARIN_NPM_DIR ${NPM_PROGRAM} DIRECTORY)
  file(GLOB_RECURSE TESSARIN_WEB_INPUTS CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/web/src/* ${CMAKE_SOURCE_DIR}/web/public/*)
  list(FILTER TESSARIN_WEB_INPUTS EXCLUDE REGEX "\\.test\\.tsx?$")
  file(GLOB TESSARIN_WEB_CONFIG CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/web/*.json ${CMAKE_SOURCE_DIR}/web/*.ts ${CMAKE_SOURCE_DIR}/web/*.html)
  set(TESSARIN_WEB_STAMP ${CMAKE_BINARY_DIR}/generated/web-dist.stamp)
  add_custom_command(OUTPUT ${TESSARIN_WEB_STAMP}
    COMMAND ${CMAKE_COMMAND} -E env "PATH=${TESSARIN_NPM_DIR}:$ENV{PATH}" ${NPM_PROGRAM} run build --silent
    COMMAND ${CMAKE_COMMAND} -E touch ${TESSARIN_WEB_STAMP}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/web
    DEPENDS ${TESSARIN_WEB_INPUTS} ${TESSARIN_WEB_CONFIG}
    COMMENT "Building the web interface"
    VERBATIM)
  set(TESSARIN_ASSET_DIR ${CMAKE_SOURCE_DIR}/web/dist)
  set(TESSARIN_ASSET_DEPENDS ${TESSARIN_WEB_STAMP})
else()
  set(TESSARIN_ASSET_DIR ${CMAKE_SOURCE_DIR}/src/assets/placeholder)
  file(GLOB_RECURSE TESSARIN_ASSET_DEPENDS CONFIGURE_DEPENDS ${TESSARIN_ASSET_DIR}/*)
endif()

add_custom_command(OUTPUT ${TESSARIN_ASSETS_CPP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND tessarin_pack_assets ${TESSARIN_ASSET_DIR} ${TESSARIN_ASSETS_CPP}
  DEPENDS tessarin_pack_assets ${TESSARIN_ASSET_DEPENDS}
  COMMENT "Embedding the web interface"
  VERBATIM)
add_library(tessarin_assets_data STATIC ${TESSARIN_ASSETS_CPP})
target_link_libraries(tessarin_assets_data PUBLIC tessarin_core)

# The asset tests also read the table built into the program.
function(tessarin_link_asset_tests)
  if(TARGET test_assets)
    target_link_libraries(test_assets PRIVATE tessarin_assets_data PkgConfig::BROTLIENC)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL tessarin_link_asset_tests)
