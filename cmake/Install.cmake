# Install layout: programs in bin/, the game's pictures and sounds in share/tolvena/, the desktop
# entry, icons and AppStream metainfo where desktops look for them; the server's systemd unit
# and config. Components: "game" (tolvena, tolvena-cli) and "server" (tolvena-server).
include(GNUInstallDirs)

set(TOLVENA_APP_ID "example.tolvena.Tolvena" CACHE STRING
  "Reverse-DNS id of the desktop entry and the AppStream metainfo")
set(TOLVENA_SERVER_USER "tolvena-server" CACHE STRING "System user the game server runs as")

# The game looks for its assets relative to its own program first; this is its last resort.
set(TOLVENA_DATA_DIR "${CMAKE_INSTALL_DATADIR}/tolvena")
if(TARGET tolvena)
  target_compile_definitions(tolvena PRIVATE
    TOLVENA_PREFIX_DATA_DIR="${CMAKE_INSTALL_FULL_DATADIR}/tolvena")
endif()
# In the build tree the programs find the source tree's assets through this link beside them.
if(NOT CMAKE_BINARY_DIR STREQUAL CMAKE_SOURCE_DIR)
  file(CREATE_LINK "${CMAKE_SOURCE_DIR}/assets" "${CMAKE_BINARY_DIR}/assets" SYMBOLIC
    COPY_ON_ERROR)
endif()

foreach(program tolvena tolvena-cli)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT game)
  endif()
endforeach()
install(DIRECTORY assets/Images assets/Sounds DESTINATION ${TOLVENA_DATA_DIR} COMPONENT game)

string(TIMESTAMP TOLVENA_RELEASE_DATE "%Y-%m-%d" UTC)
configure_file(packaging/tolvena.desktop.in ${TOLVENA_APP_ID}.desktop @ONLY)
configure_file(packaging/tolvena.metainfo.xml.in ${TOLVENA_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${TOLVENA_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT game)
install(FILES ${CMAKE_BINARY_DIR}/${TOLVENA_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT game)

# Icons: the game's own SVG, and PNGs rendered from it in the hicolor sizes.
set(TOLVENA_ICON_SVG "${CMAKE_SOURCE_DIR}/assets/Images/AppIcon.svg")
install(FILES ${TOLVENA_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME tolvena.svg COMPONENT game)
find_program(TOLVENA_RSVG_CONVERT rsvg-convert)
if(TOLVENA_RSVG_CONVERT)
  set(icon_files "")
  foreach(size 16 24 32 48 64 128 256 512)
    set(png "${CMAKE_BINARY_DIR}/icons/${size}x${size}/tolvena.png")
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
      COMMAND ${TOLVENA_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${TOLVENA_ICON_SVG}
      DEPENDS ${TOLVENA_ICON_SVG}
      COMMENT "Rendering the ${size}x${size} icon" VERBATIM)
    list(APPEND icon_files ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
      COMPONENT game)
  endforeach()
  add_custom_target(tolvena_icons ALL DEPENDS ${icon_files})
else()
  message(STATUS "rsvg-convert (librsvg2-bin) not found: only the scalable icon is installed")
endif()

# The server. Its config lives in /etc when installing into /usr (packages), else under the prefix.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(TOLVENA_CONFIG_DIR "/etc/tolvena")
else()
  set(TOLVENA_CONFIG_DIR "${CMAKE_INSTALL_SYSCONFDIR}/tolvena")
endif()
if(IS_ABSOLUTE "${TOLVENA_CONFIG_DIR}")
  set(TOLVENA_FULL_CONFIG_DIR "${TOLVENA_CONFIG_DIR}")
else()
  set(TOLVENA_FULL_CONFIG_DIR "${CMAKE_INSTALL_PREFIX}/${TOLVENA_CONFIG_DIR}")
endif()
if(TARGET tolvena-server)
  install(TARGETS tolvena-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
endif()
configure_file(packaging/tolvena-server.service.in tolvena-server.service @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/tolvena-server.service
  DESTINATION lib/systemd/system COMPONENT server)
# Holds the connection key: readable by root and the server's group only.
install(FILES packaging/config.json DESTINATION ${TOLVENA_CONFIG_DIR}
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ COMPONENT server)

# The install tests run `cmake --install` on this build.
if(TARGET test_install)
  target_compile_definitions(test_install PRIVATE TOLVENA_CMAKE="${CMAKE_COMMAND}")
endif()
