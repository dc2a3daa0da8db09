# Debian packages by CPack: `cpack -G DEB` in the build folder (configure with
# -DCMAKE_INSTALL_PREFIX=/usr) writes tolvena_<version>_<arch>.deb (the game and tolvena-cli)
# and tolvena-server_<version>_<arch>.deb. scripts/check-packages builds and tries them.

set(TOLVENA_PACKAGE_MAINTAINER "Tolvena maintainers <maintainers@tolvena.example>" CACHE STRING
  "Maintainer field of the Debian packages")

# Programs link only the shared libraries they use, so the server does not depend on SDL.
foreach(program ${APP_TARGETS})
  target_link_options(${program} PRIVATE LINKER:--as-needed)
endforeach()

# Debian's changelog and copyright for each package.
string(TIMESTAMP TOLVENA_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(packaging/changelog.in changelog @ONLY)
find_program(TOLVENA_GZIP gzip)
if(TOLVENA_GZIP)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
    COMMAND ${TOLVENA_GZIP} -9nc ${CMAKE_BINARY_DIR}/changelog > ${CMAKE_BINARY_DIR}/changelog.gz
    DEPENDS ${CMAKE_BINARY_DIR}/changelog)
  add_custom_target(tolvena_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/changelog.gz)
  set(changelog ${CMAKE_BINARY_DIR}/changelog.gz)
else()
  set(changelog ${CMAKE_BINARY_DIR}/changelog)
endif()
foreach(component game server)
  if(component STREQUAL "game")
    set(doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/tolvena)
  else()
    set(doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/tolvena-server)
  endif()
  install(FILES packaging/copyright ${changelog} DESTINATION ${doc_dir} COMPONENT ${component})
endforeach()
install(FILES docs/server.md DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/tolvena-server
  COMPONENT server)

foreach(script postinst)
  configure_file(packaging/server/${script}.in debian-server/${script} @ONLY)
endforeach()
foreach(script prerm postrm)
  configure_file(packaging/server/${script} debian-server/${script} COPYONLY)
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/debian-server/conffiles "${TOLVENA_FULL_CONFIG_DIR}/config.json\n")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tolvena)
set(CPACK_PACKAGE_VENDOR "The Tolvena developers")
set(CPACK_PACKAGE_VERSION "${TOLVENA_DEB_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL game server)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_VERSION "${TOLVENA_DEB_VERSION}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TOLVENA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_GAME_PACKAGE_NAME tolvena)
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_COMPONENT_GAME_DESCRIPTION "rummy card game with the Spanish deck
A two-player rummy game with the Spanish deck (oros, copas, espadas, bastos):
play against the computer at five levels of skill, or online against another
person through a Tolvena game server. In Spanish and English.

The package also holds tolvena-cli, which evaluates hands, questions the
computer player and simulates matches.")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME tolvena-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "adduser")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
  "${CMAKE_BINARY_DIR}/debian-server/conffiles;${CMAKE_BINARY_DIR}/debian-server/postinst;${CMAKE_BINARY_DIR}/debian-server/prerm;${CMAKE_BINARY_DIR}/debian-server/postrm")
set(CPACK_COMPONENT_SERVER_DESCRIPTION "game server for the Tolvena rummy game
Pairs online players of Tolvena, deals every match from its own shuffled
deck, checks every move and keeps the turn limit. Runs as a systemd service
under its own user, with its config and connection key in
/etc/tolvena/config.json. The service is not started on installation: set
your own key first, then enable and start tolvena-server.service.")

include(CPack)
