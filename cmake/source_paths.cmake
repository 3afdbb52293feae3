# Source locations (crash records) name files relative to the source folder.
target_compile_options(tessarin_core PUBLIC -fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=)
