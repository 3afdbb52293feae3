# Source locations in crash records name the program's files relative to the source folder
# (tests keep absolute __FILE__ paths: they find their fixtures through them). A compiler
# cache with a base folder hands the compiler paths relative to the build folder instead,
# so that form is mapped too.
file(RELATIVE_PATH TESSARIN_SOURCE_FROM_BUILD ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
string(REGEX REPLACE "/$" "" TESSARIN_SOURCE_FROM_BUILD "${TESSARIN_SOURCE_FROM_BUILD}")
set(TESSARIN_SOURCE_PREFIX_MAPS -fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=)
if(NOT TESSARIN_SOURCE_FROM_BUILD STREQUAL "")
  list(APPEND TESSARIN_SOURCE_PREFIX_MAPS -fmacro-prefix-map=${TESSARIN_SOURCE_FROM_BUILD}/=)
endif()
target_compile_options(tessarin_core PRIVATE ${TESSARIN_SOURCE_PREFIX_MAPS})
if(TARGET tessarin)
  target_compile_options(tessarin PRIVATE ${TESSARIN_SOURCE_PREFIX_MAPS})
endif()
