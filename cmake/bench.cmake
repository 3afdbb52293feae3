# Benchmarks: built with everything else, run by hand (never in CI).
if(TESSARIN_BUILD_BENCH)
  file(GLOB TESSARIN_BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
  foreach(source IN LISTS TESSARIN_BENCH_SOURCES)
    get_filename_component(name ${source} NAME_WE)
    add_executable(${name} ${source})
    # The loopback clients of the tests, where they are built.
    target_link_libraries(${name} PRIVATE tessarin_core
                          $<$<TARGET_EXISTS:tessarin_test_support>:tessarin_test_support>)
  endforeach()
endif()
