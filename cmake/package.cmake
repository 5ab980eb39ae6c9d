# The Debian package wellnote_<version>_<architecture>.deb, made by CPack (the `package`
# target; scripts/package builds it): the program in a folder of its own, its data, the
# launcher that runs the program in a per-user working folder, the menu entry with its
# icons, the manual page, the changelog and the copyright file. dpkg-shlibdeps finds the
# dependencies. Each installed path is set here once; the launcher, the manual page, the
# copyright file and the package test (tests/package) take them from here.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(WELLNOTE_PROGRAM_DIR lib/wellnote)
set(WELLNOTE_DATA_DIR share/wellnote/data)
set(WELLNOTE_LAUNCHER_DIR games)
set(WELLNOTE_LAUNCHER_NAME wellnote)
set(WELLNOTE_ICON_NAME wellnote)
set(WELLNOTE_ICON_SIZES 32 48 64 128 256)
set(WELLNOTE_PROGRAM ${CPACK_PACKAGING_INSTALL_PREFIX}/${WELLNOTE_PROGRAM_DIR}/wellnote)
set(WELLNOTE_DATA ${CPACK_PACKAGING_INSTALL_PREFIX}/${WELLNOTE_DATA_DIR})
set(WELLNOTE_LAUNCHER ${CPACK_PACKAGING_INSTALL_PREFIX}/${WELLNOTE_LAUNCHER_DIR}/${WELLNOTE_LAUNCHER_NAME})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wellnote)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Ombrel maintainers <maintainers@users.noreply.c-seed-37191712.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "illustrated presentation over animated water, with music")
# The long description, a line of the package's control file each.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Wellnote #1 shows six illustrated pages one at a time in a small window over\n"
  "animated water and parallax backgrounds, while two music tracks play in turn.\n"
  "A page is read by dragging it, with the mouse wheel or with the arrow keys.\n"
  "\n"
  "It runs on the Ombrel engine, which draws everything in software, decodes its\n"
  "own baseline JPEG pictures and streams Ogg Vorbis music.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
include(CPack)

# The files the package adds to the program and its data, made in the build tree: the
# templates of scripts/debian with the paths and the version filled in, the manual page
# and the changelog compressed as Debian wants them (gzip -9n), the icons drawn by
# `ombrel icon --png`. The changelog's date is the configure time, or SOURCE_DATE_EPOCH.
set(WELLNOTE_FILES_DIR ${CMAKE_BINARY_DIR}/package-files)
set(WELLNOTE_TEMPLATES_DIR ${CMAKE_SOURCE_DIR}/scripts/debian)
string(TIMESTAMP WELLNOTE_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
string(TIMESTAMP WELLNOTE_DATE "%Y-%m-%d" UTC)
string(REGEX REPLACE "^/" "" WELLNOTE_PROGRAM_FILE ${WELLNOTE_PROGRAM})
string(REGEX REPLACE "^/" "" WELLNOTE_DATA_FILES ${WELLNOTE_DATA}/*)
configure_file(${WELLNOTE_TEMPLATES_DIR}/wellnote.in ${WELLNOTE_FILES_DIR}/${WELLNOTE_LAUNCHER_NAME} @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
configure_file(${WELLNOTE_TEMPLATES_DIR}/wellnote.desktop.in ${WELLNOTE_FILES_DIR}/wellnote.desktop @ONLY)
configure_file(${WELLNOTE_TEMPLATES_DIR}/copyright.in ${WELLNOTE_FILES_DIR}/copyright @ONLY)
configure_file(${WELLNOTE_TEMPLATES_DIR}/wellnote.6.in ${WELLNOTE_FILES_DIR}/wellnote.6 @ONLY)
configure_file(${WELLNOTE_TEMPLATES_DIR}/changelog.in ${WELLNOTE_FILES_DIR}/changelog @ONLY)

set(WELLNOTE_FILES)
foreach(page wellnote.6 changelog)
  add_custom_command(OUTPUT ${WELLNOTE_FILES_DIR}/${page}.gz
    COMMAND gzip -9n --force --keep ${WELLNOTE_FILES_DIR}/${page}
    DEPENDS ${WELLNOTE_FILES_DIR}/${page}
    VERBATIM)
  list(APPEND WELLNOTE_FILES ${WELLNOTE_FILES_DIR}/${page}.gz)
endforeach()
foreach(size ${WELLNOTE_ICON_SIZES})
  set(icon ${WELLNOTE_FILES_DIR}/icons/${size}x${size}/apps/${WELLNOTE_ICON_NAME}.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${WELLNOTE_FILES_DIR}/icons/${size}x${size}/apps
    COMMAND ombrel icon --png ${size} ${icon}
    DEPENDS ombrel
    COMMENT "Drawing the program's icon at ${size} pixels"
    VERBATIM)
  list(APPEND WELLNOTE_FILES ${icon})
endforeach()
add_custom_target(wellnote_package_files ALL DEPENDS ${WELLNOTE_FILES})

get_directory_property(WELLNOTE_BUILT_DATA_DIR DIRECTORY content DEFINITION OMBREL_DATA_DIR)
install(TARGETS wellnote RUNTIME DESTINATION ${WELLNOTE_PROGRAM_DIR})
install(DIRECTORY ${WELLNOTE_BUILT_DATA_DIR}/ DESTINATION ${WELLNOTE_DATA_DIR})
install(PROGRAMS ${WELLNOTE_FILES_DIR}/${WELLNOTE_LAUNCHER_NAME} DESTINATION ${WELLNOTE_LAUNCHER_DIR})
install(FILES ${WELLNOTE_FILES_DIR}/wellnote.desktop DESTINATION share/applications)
install(DIRECTORY ${WELLNOTE_FILES_DIR}/icons/ DESTINATION share/icons/hicolor)
install(FILES ${WELLNOTE_FILES_DIR}/wellnote.6.gz DESTINATION share/man/man6)
install(FILES ${WELLNOTE_FILES_DIR}/copyright ${WELLNOTE_FILES_DIR}/changelog.gz DESTINATION share/doc/wellnote)
