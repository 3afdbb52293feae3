# Benchmarks: built with everything else, run by hand (never in CI). They use the loopback
# clients of the tests, so they are built only together with the tests.
if(TESSARIN_BUILD_BENCH AND TESSARIN_BUILD_TESTS)
  file(GLOB TESSARIN_BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
  foreach(source IN LISTS TESSARIN_BENCH_SOURCES)
    get_filename_component(name ${source} NAME_WE)
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE tessarin_core tessarin_test_support)
  endforeach()
endif()
