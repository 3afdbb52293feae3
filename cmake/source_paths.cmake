# Source locations in crash records name the program's files relative to the source folder
# (tests keep absolute __FILE__ paths: they find their fixtures through them).
target_compile_options(tessarin_core PRIVATE -fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=)
