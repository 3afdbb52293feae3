# The desktop application: src/main.cpp and the GTK shell, linked with the core and the
# embedded interface; install rules; the window tests under Xvfb.
if(NOT TESSARIN_BUILD_APP)
  return()
endif()

pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)

file(GLOB TESSARIN_SHELL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/shell/*.cpp)
add_executable(tessarin ${CMAKE_SOURCE_DIR}/src/main.cpp ${TESSARIN_SHELL_SOURCES})
target_link_libraries(tessarin PRIVATE tessarin_assets_data tessarin_core PkgConfig::GTK3 PkgConfig::WEBKIT PkgConfig::EGL)

include(GNUInstallDirs)
install(TARGETS tessarin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/cmake/desktop/com.tessarin.dev.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/cmake/desktop/com.tessarin.dev.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

if(TESSARIN_BUILD_TESTS)
  find_package(X11 REQUIRED)
  find_program(XVFB_RUN xvfb-run REQUIRED)
  find_program(DBUS_RUN_SESSION dbus-run-session REQUIRED)
  # Debian's pytest and selenium are seen only by Debian's own interpreter.
  find_program(DEBIAN_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
  # Sends the window the close a user's click on its close button sends.
  add_executable(tessarin_e2e_xclose ${CMAKE_SOURCE_DIR}/tests/e2e/x_close.c)
  target_link_libraries(tessarin_e2e_xclose PRIVATE X11::X11)
  add_test(NAME e2e_window
    COMMAND ${XVFB_RUN} -a -s "-screen 0 1600x1000x24" ${DBUS_RUN_SESSION} --
      ${DEBIAN_PYTHON3} -m pytest -p no:cacheprovider -q -rfE
      --rootdir ${CMAKE_SOURCE_DIR}/tests/e2e ${CMAKE_SOURCE_DIR}/tests/e2e
      --app $<TARGET_FILE:tessarin> --xclose $<TARGET_FILE:tessarin_e2e_xclose>
      --work ${CMAKE_BINARY_DIR}/e2e)
  # The longest test by far: started first, so that the suites run beside it.
  set_tests_properties(e2e_window PROPERTIES TIMEOUT 1500 COST 100000)
endif()
