# Install rules and the Debian package.
#
# Installed under /usr (the package, or a distribution's own build), the game takes the places
# Debian gives a game: the program in /usr/games, its desktop module (window, sound, screenshots)
# in /usr/lib/games/tinyvet, its assets in /usr/share/games/tinyvet/assets. Under any other
# prefix (`cmake --install build/default --prefix ~/.local`) it is bin/tinyvet,
# lib/tinyvet/tinyvet_desktop.so and share/tinyvet/assets. The program finds its module and its
# assets relative to itself either way, so the tree can be moved. Both places are chosen when the install runs, from the prefix it is given.
#
# Beside them: the desktop file, the icon, the AppStream metainfo, the manual page tinyvet(6)
# (made from --help by help2man, when it is installed) and, in share/doc/tinyvet, the Debian
# copyright file and the changelog (debian/). `cpack -G DEB` in the build folder makes a package
# from exactly this install, with the program stripped; debian/ builds the distribution's own
# source package (dpkg-buildpackage) from the same install rules. The program links our own code statically;
# the one private file beside it is the module it loads by path, so nothing runs ldconfig.
include(GNUInstallDirs)

install(CODE [[
  string(REGEX REPLACE "/+$" "" _tinyvet_prefix "${CMAKE_INSTALL_PREFIX}")
  if(_tinyvet_prefix STREQUAL "/usr")
    set(TINYVET_PROGRAM_DIR games)
    set(TINYVET_MODULE_DIR lib/games/tinyvet)
    set(TINYVET_DATA_DIR share/games/tinyvet)
  else()
    set(TINYVET_PROGRAM_DIR bin)
    set(TINYVET_MODULE_DIR lib/tinyvet)
    set(TINYVET_DATA_DIR share/tinyvet)
  endif()
]])
# The escaped names are read when the install runs, from the lines above.
install(TARGETS tinyvet RUNTIME DESTINATION "\${TINYVET_PROGRAM_DIR}")
install(TARGETS tinyvet_desktop LIBRARY DESTINATION "\${TINYVET_MODULE_DIR}")
install(DIRECTORY ${TINYVET_ASSET_DIR}/ DESTINATION "\${TINYVET_DATA_DIR}/assets")
install(FILES app/tinyvet.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES app/tinyvet.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${TINYVET_ASSET_DIR}/tinyvet_icon.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps RENAME tinyvet.png)

# ---- the manual page, from the program's own --help -------------------------
find_program(TINYVET_HELP2MAN help2man)
find_program(TINYVET_GZIP gzip)
if(TINYVET_HELP2MAN AND TINYVET_GZIP)
  set(TINYVET_MANPAGE ${CMAKE_BINARY_DIR}/tinyvet.6.gz)
  add_custom_command(
    OUTPUT ${TINYVET_MANPAGE}
    COMMAND ${TINYVET_HELP2MAN} --section=6 --no-info --no-discard-stderr
            "--name=a touch game for young children"
            --include=${CMAKE_SOURCE_DIR}/app/tinyvet.h2m
            --output=${CMAKE_BINARY_DIR}/tinyvet.6 $<TARGET_FILE:tinyvet>
    # -n: no name or time stamp in the file, so every build gives the same bytes
    COMMAND ${TINYVET_GZIP} -9nf ${CMAKE_BINARY_DIR}/tinyvet.6
    DEPENDS tinyvet ${CMAKE_SOURCE_DIR}/app/tinyvet.h2m
    COMMENT "Writing the manual page tinyvet(6) from --help"
    VERBATIM)
  add_custom_target(manpage ALL DEPENDS ${TINYVET_MANPAGE})
  install(FILES ${TINYVET_MANPAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
else()
  message(STATUS "help2man or gzip is missing: no manual page (apt-get install help2man)")
endif()

# ---- documents: the copyright file and the changelog ------------------------
set(TINYVET_CHANGELOG ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_command(
  OUTPUT ${TINYVET_CHANGELOG}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/debian/changelog
          ${CMAKE_BINARY_DIR}/changelog
  COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/changelog
  DEPENDS ${CMAKE_SOURCE_DIR}/debian/changelog
  VERBATIM)
add_custom_target(changelog ALL DEPENDS ${TINYVET_CHANGELOG})
install(FILES debian/copyright ${TINYVET_CHANGELOG}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tinyvet)

# ---- the Debian package -----------------------------------------------------
# Its version is the project's: the newest entry of debian/changelog (the source package's
# version, and the changelog both packages carry) must name it.
file(STRINGS ${CMAKE_SOURCE_DIR}/debian/changelog _tinyvet_changelog_top LIMIT_COUNT 1)
if(NOT _tinyvet_changelog_top MATCHES "^tinyvet \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "debian/changelog's newest entry is not version ${PROJECT_VERSION} "
                      "(add an entry for it): ${_tinyvet_changelog_top}")
endif()
set(CPACK_PACKAGE_NAME tinyvet)
set(CPACK_PACKAGE_VENDOR "Tiny Vet")
set(CPACK_PACKAGE_CONTACT "Tiny Vet developers <tinyvet@tinyvet.games>")
# The summary and the long description are the binary package's in debian/control.
file(READ ${CMAKE_SOURCE_DIR}/debian/control _tinyvet_control)
if(NOT _tinyvet_control MATCHES "\nDescription: ([^\n]*)\n((( [^\n]*)\n)+)")
  message(FATAL_ERROR "debian/control has no Description")
endif()
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_MATCH_1}")
string(REGEX REPLACE "(^|\n) \\.(\n|$)" "\\1\\2" _tinyvet_description "${CMAKE_MATCH_2}")
string(REGEX REPLACE "(^|\n) " "\\1" _tinyvet_description "${_tinyvet_description}")
string(STRIP "${_tinyvet_description}" CPACK_DEBIAN_PACKAGE_DESCRIPTION)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://tinyvet.games/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The program stripped: its debug information stays in the build folder's copy. (CPack's own
# -dbgsym package lists its file under the wrong path in md5sums, so it is not made.)
set(CPACK_STRIP_FILES ON)
include(CPack)
