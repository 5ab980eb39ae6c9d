# The Debian package wellnote_<version>_<architecture>.deb, made by CPack (the `package`
# target; scripts/package builds it, with Debian's hardening flags): the program in a
# folder of its own, its data, the launcher that runs the program in a per-user working
# folder, the menu entry with its icons, the AppStream metainfo, the manual page, the
# changelog and the copyright file. dpkg-shlibdeps finds the dependencies. Each installed
# path is set here once; the launcher, the manual page, the metainfo, the copyright file
# and the package test (tests/package) take them from here.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(WELLNOTE_PROGRAM_DIR lib/wellnote)
set(WELLNOTE_DATA_DIR share/wellnote/data)
set(WELLNOTE_LAUNCHER_DIR games)
set(WELLNOTE_LAUNCHER_NAME wellnote)
set(WELLNOTE_ICON_NAME wellnote)
set(WELLNOTE_ICON_SIZES 32 48 64 128 256)
set(WELLNOTE_DOC_DIR share/doc/wellnote)
set(WELLNOTE_DESKTOP_DIR share/applications)
set(WELLNOTE_DESKTOP_NAME wellnote.desktop)
set(WELLNOTE_METAINFO_DIR share/metainfo)
# The AppStream id: the reverse of the domain of the maintainers' address, whose top level
# "example" is reserved and owned by no one, with the hyphens written as underscores as
# AppStream asks.
set(WELLNOTE_APPSTREAM_ID example.c_seed_37191712.wellnote)
set(WELLNOTE_METAINFO_NAME ${WELLNOTE_APPSTREAM_ID}.metainfo.xml)
set(WELLNOTE_PROGRAM ${CPACK_PACKAGING_INSTALL_PREFIX}/${WELLNOTE_PROGRAM_DIR}/wellnote)
set(WELLNOTE_DATA ${CPACK_PACKAGING_INSTALL_PREFIX}/${WELLNOTE_DATA_DIR})
set(WELLNOTE_LAUNCHER ${CPACK_PACKAGING_INSTALL_PREFIX}/${WELLNOTE_LAUNCHER_DIR}/${WELLNOTE_LAUNCHER_NAME})
set(WELLNOTE_DOC ${CPACK_PACKAGING_INSTALL_PREFIX}/${WELLNOTE_DOC_DIR})
set(WELLNOTE_DESKTOP_FILE ${CPACK_PACKAGING_INSTALL_PREFIX}/${WELLNOTE_DESKTOP_DIR}/${WELLNOTE_DESKTOP_NAME})
set(WELLNOTE_METAINFO ${CPACK_PACKAGING_INSTALL_PREFIX}/${WELLNOTE_METAINFO_DIR}/${WELLNOTE_METAINFO_NAME})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wellnote)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Ombrel maintainers <maintainers@users.noreply.c-seed-37191712.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "illustrated presentation over animated water, with music")
# The long description, a line of the package's control file each.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Wellnote #1 shows a cover and five illustrated pages one at a time in a\n"
  "small window over animated water and parallax backgrounds, while two music\n"
  "tracks play in turn. A page is read by dragging it, with the mouse wheel,\n"
  "the arrow keys or a gamepad.\n"
  "\n"
  "It runs on the Ombrel engine, which draws everything in software, decodes its\n"
  "own baseline JPEG pictures and streams Ogg Vorbis music.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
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
string(REGEX REPLACE "^/" "" WELLNOTE_METAINFO_FILE ${WELLNOTE_METAINFO})
configure_file(${WELLNOTE_TEMPLATES_DIR}/wellnote.in ${WELLNOTE_FILES_DIR}/${WELLNOTE_LAUNCHER_NAME} @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
configure_file(${WELLNOTE_TEMPLATES_DIR}/wellnote.desktop.in ${WELLNOTE_FILES_DIR}/${WELLNOTE_DESKTOP_NAME} @ONLY)
# AppStream wants the summary to begin with a capital; the control file's begins in lower case.
string(SUBSTRING "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}" 0 1 summary_first)
string(SUBSTRING "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}" 1 -1 summary_rest)
string(TOUPPER "${summary_first}" summary_first)
set(WELLNOTE_APPSTREAM_SUMMARY "${summary_first}${summary_rest}")
configure_file(${WELLNOTE_TEMPLATES_DIR}/wellnote.metainfo.xml.in ${WELLNOTE_FILES_DIR}/${WELLNOTE_METAINFO_NAME} @ONLY)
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
get_directory_property(WELLNOTE_TEXT_EDITION DIRECTORY content DEFINITION OMBREL_TEXT_EDITION)
install(TARGETS wellnote RUNTIME DESTINATION ${WELLNOTE_PROGRAM_DIR})
# Stripped as Debian strips a program: its symbols, and the compilers' notes in .comment
# and .note, which lintian finds unneeded.
install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${WELLNOTE_PROGRAM_DIR}/wellnote\" COMMAND_ERROR_IS_FATAL ANY)")
install(DIRECTORY ${WELLNOTE_BUILT_DATA_DIR}/ DESTINATION ${WELLNOTE_DATA_DIR})
install(PROGRAMS ${WELLNOTE_FILES_DIR}/${WELLNOTE_LAUNCHER_NAME} DESTINATION ${WELLNOTE_LAUNCHER_DIR})
install(FILES ${WELLNOTE_FILES_DIR}/${WELLNOTE_DESKTOP_NAME} DESTINATION ${WELLNOTE_DESKTOP_DIR})
install(FILES ${WELLNOTE_FILES_DIR}/${WELLNOTE_METAINFO_NAME} DESTINATION ${WELLNOTE_METAINFO_DIR})
install(DIRECTORY ${WELLNOTE_FILES_DIR}/icons/ DESTINATION share/icons/hicolor)
install(FILES ${WELLNOTE_FILES_DIR}/wellnote.6.gz DESTINATION share/man/man6)
install(FILES ${WELLNOTE_FILES_DIR}/copyright ${WELLNOTE_FILES_DIR}/changelog.gz DESTINATION ${WELLNOTE_DOC_DIR})
install(FILES ${WELLNOTE_TEXT_EDITION} DESTINATION ${WELLNOTE_DOC_DIR})
