# Installing the game on a Linux desktop and packaging it for Debian:
# `cmake --install` puts the program in bin/, its content (with the font and
# its licence) in share/tricks/content/, the menu entry, the icons and the
# software centres' page where desktops look for them; `cpack -G DEB` makes
# the package from the same rules.
include(GNUInstallDirs)

set(TRICKS_HOMEPAGE "https://tricks.twentyeight.example" CACHE STRING
  "The game's web address: the package's homepage, and where dist/linux/screenshots/ is served for the metainfo")
set(TRICKS_MAINTAINER "Twenty-Eight Tricks developers <tricks@twentyeight.example>" CACHE STRING
  "The Debian package's maintainer")

set(tricks_desktop_id com.twentyeight.tricks)
set(tricks_icon_svg ${CMAKE_SOURCE_DIR}/content/art/window/icon.svg)
set(tricks_dist ${CMAKE_SOURCE_DIR}/dist/linux)

# The program looks for its content relative to its own folder, so an
# installed tree works wherever it is unpacked (a package, DESTDIR, a
# scratch root) and a build folder still reads the source tree's.
file(RELATIVE_PATH tricks_content_beside_program
  "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_DATADIR}/tricks/content")
target_compile_definitions(app_main PRIVATE TRICKS_INSTALLED_CONTENT="${tricks_content_beside_program}")

install(TARGETS tricks RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The demonstration scene is for the engine's own tests, the style notes
# for whoever draws: neither is part of the game.
install(DIRECTORY content/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tricks/content
  PATTERN "demo" EXCLUDE
  PATTERN "STYLE.md" EXCLUDE)

# The menu entry and the software centres' page.
install(FILES ${tricks_dist}/${tricks_desktop_id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
set(tricks_metainfo ${CMAKE_BINARY_DIR}/dist/${tricks_desktop_id}.metainfo.xml)
configure_file(${tricks_dist}/${tricks_desktop_id}.metainfo.xml.in ${tricks_metainfo} @ONLY)
install(FILES ${tricks_metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# A new version needs its release note on the software centres' page.
file(READ ${tricks_dist}/${tricks_desktop_id}.metainfo.xml.in tricks_metainfo_text)
string(REGEX MATCH "<release version=\"([^\"]*)\"" _ "${tricks_metainfo_text}")
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "the newest release in dist/linux/${tricks_desktop_id}.metainfo.xml.in is "
    "'${CMAKE_MATCH_1}', the project's version ${PROJECT_VERSION}: add a <release> for it")
endif()

# The icon is the window's own, so the menu and the task bar show the same
# picture. Desktops take the SVG where they can and the PNGs elsewhere; the
# PNGs are made from it at build time so that they can never drift from it.
install(FILES ${tricks_icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${tricks_desktop_id}.svg)
find_program(TRICKS_RSVG_CONVERT rsvg-convert)
if(TRICKS_RSVG_CONVERT)
  set(tricks_icon_pngs)
  foreach(size 48 64 128 256)
    set(png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/${tricks_desktop_id}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
      COMMAND ${TRICKS_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${tricks_icon_svg}
      DEPENDS ${tricks_icon_svg}
      COMMENT "Rendering the ${size}x${size} icon" VERBATIM)
    list(APPEND tricks_icon_pngs ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_target(icons ALL DEPENDS ${tricks_icon_pngs})
else()
  message(WARNING "rsvg-convert (Debian's librsvg2-bin) not found: only the scalable icon is installed")
endif()

# ---- the Debian package (cpack -G DEB) ----
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tricks)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${TRICKS_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "brain-teaser game in Chinese: 28 one-screen levels (二十八个套路)")
set(CPACK_PACKAGE_DESCRIPTION "Twenty-Eight Tricks is a casual puzzle game in Chinese: 28 short levels of
one screen each, every one with its own trick (drag, press, hold, tilt or
shake), held together by a small comic story. Coins buy hints or skip a level.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TRICKS_HOMEPAGE})
# The libraries come from what the program links (dpkg-shlibdeps): SDL2 and
# its ttf, image and mixer libraries, Box2D and the C++ runtime. The game
# ships its own font; the system's CJK font is only its fallback.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-wqy-microhei)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_STRIP_FILES ON)
include(CPack)

# ---- their tests ----
if(TRICKS_TESTS)
  add_test(NAME desktop_entry_valid COMMAND desktop-file-validate ${tricks_dist}/${tricks_desktop_id}.desktop)
  add_test(NAME metainfo_valid COMMAND appstreamcli validate --no-net ${tricks_metainfo})
  add_test(NAME screenshots_play
    COMMAND ${CMAKE_SOURCE_DIR}/tools/run_play.sh $<TARGET_FILE:tricks> ${tricks_dist}/screenshots.play
      ${CMAKE_BINARY_DIR}/screenshots)
  set_tests_properties(screenshots_play PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
  # Builds the package from the built program (nothing is compiled again),
  # checks its files and dependencies, unpacks it into a scratch root and
  # plays level 1 with the unpacked program and content.
  add_test(NAME package_deb
    COMMAND ${CMAKE_SOURCE_DIR}/tests/package_deb.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION}
      ${CMAKE_SOURCE_DIR}/tests/plays/level1_win.play ${CMAKE_BINARY_DIR}/package_test)
  set_tests_properties(package_deb PROPERTIES TIMEOUT 300
    ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
endif()
