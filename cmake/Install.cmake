# What `cmake --install` puts where, and the Debian package made from it (cpack -G DEB).
#   bin/tightspot
#   lib/tightspot/tightspot-media.so              the window, GL and sound side, loaded when drawing
#   share/tightspot/{config,courses,models,fonts}  the game's data, found from the program's folder
#   share/applications, share/metainfo, share/icons/hicolor/NxN/apps   the desktop's view of it
#   share/doc/tightspot/copyright               the licence
set(TS_APP_ID org.tightspot.TightSpot)
set(TS_RELEASE_DATE 2026-12-24)  # of the release named by the project's VERSION

# The icon in every size, drawn at build time by the game's own picture code.
set(TS_ICON_SIZES 16 24 32 48 64 128 256 512)
set(TS_ICON_DIR ${CMAKE_BINARY_DIR}/icons/hicolor)
set(icons)
foreach(size ${TS_ICON_SIZES})
  list(APPEND icons ${TS_ICON_DIR}/${size}x${size}/apps/${TS_APP_ID}.png)
endforeach()
string(REPLACE ";" "," icon_sizes "${TS_ICON_SIZES}")
add_custom_command(OUTPUT ${icons}
                   COMMAND icongen --out ${TS_ICON_DIR} --name ${TS_APP_ID} --sizes ${icon_sizes}
                   DEPENDS icongen VERBATIM)
add_custom_target(ts_icons ALL DEPENDS ${icons})

configure_file(${CMAKE_SOURCE_DIR}/packaging/${TS_APP_ID}.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/${TS_APP_ID}.metainfo.xml @ONLY)

# The data folder's place is fixed (share/tightspot next to bin/): the program looks there.
install(TARGETS tightspot RUNTIME DESTINATION bin)
if(TARGET tightspot_media)
  # bin/../lib/tightspot is where the program looks for it.
  install(TARGETS tightspot_media LIBRARY DESTINATION lib/tightspot)
endif()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/content/config ${CMAKE_SOURCE_DIR}/content/courses
                  ${CMAKE_SOURCE_DIR}/content/fonts
        DESTINATION share/tightspot
        FILES_MATCHING PATTERN "*.json" PATTERN "*.ttf" PATTERN "*-LICENSE.txt")
install(FILES packaging/${TS_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${TS_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(DIRECTORY ${TS_ICON_DIR} DESTINATION share/icons)
install(FILES LICENSE DESTINATION share/doc/tightspot RENAME copyright)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tightspot)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Tight Spot developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D car-parking game")
set(CPACK_PACKAGE_DESCRIPTION
    "Pick one of 100 levels and a vehicle from your garage, then drive through cones, barriers, "
    "rising poles and swinging planks to the marked bay without using up the crash allowance.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Tight Spot developers <maintainers@tightspot.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's OpenGL drivers are loaded at run time, so no library dependency names them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
include(CPack)
