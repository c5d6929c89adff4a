# `cmake --install BUILD --prefix PREFIX`: both hosts and the server in PREFIX/bin, the SDL
# audio and PostgreSQL modules in PREFIX/lib/vonaro, the game's resources in PREFIX/share/vonaro and the server's content in PREFIX/share/vonaro-server/content
# (each program finds its folder relative to its own executable, so the paths are fixed here),
# the desktop entry and the icons where desktops look for them, the manual pages in
# PREFIX/share/man/man1. `cmake --install BUILD --strip` leaves out the programs' debugging
# information.
set(VONARO_INSTALL_DATA share)

install(TARGETS vonaro vonaro-headless RUNTIME DESTINATION bin)
install(TARGETS vonaro_sdl_audio LIBRARY DESTINATION lib/vonaro)
install(DIRECTORY ${VONARO_RESOURCES_DIR}/ DESTINATION ${VONARO_INSTALL_DATA}/vonaro)
install(FILES ${VONARO_RESOURCES_DIR}/icon.png DESTINATION ${VONARO_INSTALL_DATA}/icons/hicolor/256x256/apps
        RENAME vonaro.png)
# The smaller icons and the manual pages the build made (cmake/Packaging.cmake).
if(TARGET vonaro_icons)
  install(DIRECTORY ${VONARO_ICON_DIR}/ DESTINATION ${VONARO_INSTALL_DATA}/icons/hicolor)
endif()
if(TARGET vonaro_man_pages)
  install(DIRECTORY ${VONARO_MAN_DIR}/ DESTINATION ${VONARO_INSTALL_DATA}/man/man1)
endif()
# The desktop entry names the installed window host by its full path, written at install time
# so that it holds the prefix given to `cmake --install`.
install(CODE [[
  set(entry "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/applications/vonaro.desktop")
  message(STATUS "Installing: ${entry}")
  file(WRITE "${entry}" "[Desktop Entry]
Type=Application
Name=Vonaro
Comment=Tap the numbered notes in time with the music
Exec=\"${CMAKE_INSTALL_PREFIX}/bin/vonaro\"
Icon=vonaro
Terminal=false
Categories=Game;ArcadeGame;
")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")
]])

if(TARGET vonaro-server)
  install(TARGETS vonaro-server vonaro-replay-checker vonaro-hostsign RUNTIME DESTINATION bin)
  install(TARGETS vonaro_postgres LIBRARY DESTINATION lib/vonaro)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/server/content/ DESTINATION ${VONARO_INSTALL_DATA}/vonaro-server/content)
  # The systemd unit names the installed server by its full path, written at install time.
  install(CODE "set(VONARO_UNIT_TEMPLATE \"${CMAKE_SOURCE_DIR}/server/vonaro-server.service.in\")")
  install(CODE [[
    set(unit "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/lib/systemd/system/vonaro-server.service")
    message(STATUS "Installing: ${unit}")
    set(PREFIX "${CMAKE_INSTALL_PREFIX}")
    configure_file("${VONARO_UNIT_TEMPLATE}" "${unit}" @ONLY)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${unit}")
  ]])
endif()
