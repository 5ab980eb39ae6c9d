# The Debian packages, made by CPack (the `package` target; scripts/package builds them,
# with Debian's hardening flags), one a component:
# - wellnote_<version>_<architecture>.deb: the program in a folder of its own, its data,
#   the launcher that runs the program in a per-user working folder, the menu entry with
#   its icons, the AppStream metainfo, the manual page, the changelog and the copyright file;
# - ombrel_<version>_<architecture>.deb, the author tools: the `ombrel` command with its
#   authoring program in a private folder, the prebuilt web engine and the engine program
#   that `ombrel publish` takes, its manual page, changelog and copyright file. The web
#   engine comes from the web build's site (OMBREL_WEB_ENGINE_DIR, tools/CMakeLists.txt),
#   which must be built first.
# dpkg-shlibdeps finds the dependencies of the programs; the author tools add what their
# builders read at run time. Each installed path is set here once; the launcher, the
# manual pages, the metainfo, the copyright file, `ombrel publish` and the package test
# (tests/package) take them from here.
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
# The launcher of the package finds its program and data at fixed places, with no shared
# libraries of its own (`ombrel publish` fills the same template with places of its own).
set(WELLNOTE_LIBRARIES "")
set(OMBREL_TOOL_DIR bin)
set(OMBREL_ENGINE_DIR lib/ombrel)
set(OMBREL_WEB_DIR share/ombrel/web)
set(OMBREL_DOC_DIR share/doc/ombrel)
set(OMBREL_TOOL ${CPACK_PACKAGING_INSTALL_PREFIX}/${OMBREL_TOOL_DIR}/ombrel)
set(OMBREL_ENGINE_PROGRAM ${CPACK_PACKAGING_INSTALL_PREFIX}/${OMBREL_ENGINE_DIR}/wellnote)
set(OMBREL_WEB ${CPACK_PACKAGING_INSTALL_PREFIX}/${OMBREL_WEB_DIR})
set(OMBREL_DOC ${CPACK_PACKAGING_INSTALL_PREFIX}/${OMBREL_DOC_DIR})
# The authoring program that the `ombrel` front runs the builder commands with, in the
# package's private folder beside the engine program (tools/CMakeLists.txt).
set(OMBREL_AUTHORING_PROGRAM ${CPACK_PACKAGING_INSTALL_PREFIX}/${OMBREL_ENGINE_DIR}/ombrel-author)
# The front finds the installed authoring program from its own folder, and `ombrel publish`
# and `ombrel preview`, run by the authoring program, the installed engine from theirs.
file(RELATIVE_PATH tool_to_authoring ${OMBREL_TOOL}/.. ${OMBREL_AUTHORING_PROGRAM})
file(RELATIVE_PATH authoring_to_web ${OMBREL_AUTHORING_PROGRAM}/.. ${OMBREL_WEB})
file(RELATIVE_PATH authoring_to_program ${OMBREL_AUTHORING_PROGRAM}/.. ${OMBREL_ENGINE_PROGRAM})
target_compile_definitions(ombrel_tool_common PRIVATE OMBREL_INSTALLED_AUTHORING_PROGRAM="${tool_to_authoring}")
target_compile_definitions(ombrel-author PRIVATE OMBREL_INSTALLED_WEB_ENGINE="${authoring_to_web}"
  OMBREL_INSTALLED_ENGINE_PROGRAM="${authoring_to_program}")

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL wellnote ombrel)
set(CPACK_PACKAGE_NAME wellnote)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Ombrel maintainers <maintainers@users.noreply.c-seed-37191712.example>")
set(CPACK_DEBIAN_WELLNOTE_PACKAGE_NAME wellnote)
set(CPACK_DEBIAN_OMBREL_PACKAGE_NAME ombrel)
# Each package's description: its summary line, then the long description, a line of the
# package's control file each.
set(WELLNOTE_SUMMARY "illustrated presentation over animated water, with music")
string(CONCAT CPACK_DEBIAN_WELLNOTE_DESCRIPTION
  "${WELLNOTE_SUMMARY}\n"
  "Wellnote #1 shows a cover and five illustrated pages one at a time in a\n"
  "small window over animated water and parallax backgrounds, while two music\n"
  "tracks play in turn. A page is read by dragging it, with the mouse wheel,\n"
  "the arrow keys or a gamepad.\n"
  "\n"
  "It runs on the Ombrel engine, which draws everything in software, decodes its\n"
  "own baseline JPEG pictures and streams Ogg Vorbis music.")
string(CONCAT CPACK_DEBIAN_OMBREL_DESCRIPTION
  "author tools of the Ombrel engine: make, build and publish an issue\n"
  "An issue of a magazine on the Ombrel engine, like Wellnote #1, is made of plain\n"
  "text sources: a manifest of its pages, the pages' text, background recipes and\n"
  "small scores, with the author's own pictures and recordings. The ombrel command\n"
  "starts a new issue, builds its data folder, draws its pages and publishes it:\n"
  "a web site for any static host, with the engine compiled for the browser, and a\n"
  "folder for Linux readers with the engine program.")
set(CPACK_DEBIAN_WELLNOTE_PACKAGE_SECTION games)
set(CPACK_DEBIAN_OMBREL_PACKAGE_SECTION devel)
# What the builders read at run time beside the libraries dpkg-shlibdeps finds: the
# fonts of the pages' text, the PNG and sound file readers.
set(CPACK_DEBIAN_OMBREL_PACKAGE_DEPENDS "fonts-dejavu-core, libpng16-16, libsndfile1")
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
string(REGEX REPLACE "^/" "" OMBREL_TOOL_FILE ${OMBREL_TOOL})
string(REGEX REPLACE "^/" "" OMBREL_ENGINE_FILE ${OMBREL_ENGINE_PROGRAM})
string(REGEX REPLACE "^/" "" OMBREL_WEB_FILES ${OMBREL_WEB}/*)
configure_file(${WELLNOTE_TEMPLATES_DIR}/wellnote.in ${WELLNOTE_FILES_DIR}/${WELLNOTE_LAUNCHER_NAME} @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
configure_file(${WELLNOTE_TEMPLATES_DIR}/wellnote.desktop.in ${WELLNOTE_FILES_DIR}/${WELLNOTE_DESKTOP_NAME} @ONLY)
# AppStream wants the summary to begin with a capital; the control file's begins in lower case.
string(SUBSTRING "${WELLNOTE_SUMMARY}" 0 1 summary_first)
string(SUBSTRING "${WELLNOTE_SUMMARY}" 1 -1 summary_rest)
string(TOUPPER "${summary_first}" summary_first)
set(WELLNOTE_APPSTREAM_SUMMARY "${summary_first}${summary_rest}")
configure_file(${WELLNOTE_TEMPLATES_DIR}/wellnote.metainfo.xml.in ${WELLNOTE_FILES_DIR}/${WELLNOTE_METAINFO_NAME} @ONLY)
configure_file(${WELLNOTE_TEMPLATES_DIR}/copyright.in ${WELLNOTE_FILES_DIR}/copyright @ONLY)
configure_file(${WELLNOTE_TEMPLATES_DIR}/wellnote.6.in ${WELLNOTE_FILES_DIR}/wellnote.6 @ONLY)
configure_file(${WELLNOTE_TEMPLATES_DIR}/ombrel.1.in ${WELLNOTE_FILES_DIR}/ombrel.1 @ONLY)
foreach(CHANGELOG_PACKAGE wellnote ombrel)
  configure_file(${WELLNOTE_TEMPLATES_DIR}/changelog.in ${WELLNOTE_FILES_DIR}/${CHANGELOG_PACKAGE}-doc/changelog @ONLY)
endforeach()

set(WELLNOTE_FILES)
foreach(page wellnote.6 ombrel.1 wellnote-doc/changelog ombrel-doc/changelog)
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
    DEPENDS ombrel ombrel-author
    COMMENT "Drawing the program's icon at ${size} pixels"
    VERBATIM)
  list(APPEND WELLNOTE_FILES ${icon})
endforeach()
add_custom_target(wellnote_package_files ALL DEPENDS ${WELLNOTE_FILES})

get_directory_property(WELLNOTE_BUILT_DATA_DIR DIRECTORY content DEFINITION OMBREL_DATA_DIR)
# Each program stripped as Debian strips a program: its symbols, and the compilers' notes in
# .comment and .note, which lintian finds unneeded.
function(wellnote_install_program target folder component)
  install(TARGETS ${target} RUNTIME DESTINATION ${folder} COMPONENT ${component})
  install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${folder}/${target}\" COMMAND_ERROR_IS_FATAL ANY)"
          COMPONENT ${component})
endfunction()

wellnote_install_program(wellnote ${WELLNOTE_PROGRAM_DIR} wellnote)
install(DIRECTORY ${WELLNOTE_BUILT_DATA_DIR}/ DESTINATION ${WELLNOTE_DATA_DIR} COMPONENT wellnote)
install(PROGRAMS ${WELLNOTE_FILES_DIR}/${WELLNOTE_LAUNCHER_NAME} DESTINATION ${WELLNOTE_LAUNCHER_DIR}
        COMPONENT wellnote)
install(FILES ${WELLNOTE_FILES_DIR}/${WELLNOTE_DESKTOP_NAME} DESTINATION ${WELLNOTE_DESKTOP_DIR} COMPONENT wellnote)
install(FILES ${WELLNOTE_FILES_DIR}/${WELLNOTE_METAINFO_NAME} DESTINATION ${WELLNOTE_METAINFO_DIR}
        COMPONENT wellnote)
install(DIRECTORY ${WELLNOTE_FILES_DIR}/icons/ DESTINATION share/icons/hicolor COMPONENT wellnote)
install(FILES ${WELLNOTE_FILES_DIR}/wellnote.6.gz DESTINATION share/man/man6 COMPONENT wellnote)
install(FILES ${WELLNOTE_FILES_DIR}/copyright ${WELLNOTE_FILES_DIR}/wellnote-doc/changelog.gz DESTINATION ${WELLNOTE_DOC_DIR}
        COMPONENT wellnote)
# The text edition: the whole issue as one HTML file.
get_directory_property(WELLNOTE_TEXT_EDITION DIRECTORY content DEFINITION OMBREL_TEXT_EDITION)
install(FILES ${WELLNOTE_TEXT_EDITION} DESTINATION ${WELLNOTE_DOC_DIR} COMPONENT wellnote)

# The author tools: the tool, its authoring program and the engine program for the Linux
# folder beside it, and the web engine's files of the web build's site without its data
# package, which each publish writes anew.
wellnote_install_program(ombrel ${OMBREL_TOOL_DIR} ombrel)
wellnote_install_program(ombrel-author ${OMBREL_ENGINE_DIR} ombrel)
wellnote_install_program(wellnote ${OMBREL_ENGINE_DIR} ombrel)
install(CODE "if(NOT EXISTS \"${OMBREL_WEB_ENGINE_DIR}/wellnote.wasm\")
                message(FATAL_ERROR \"The author tools' package takes the web engine from ${OMBREL_WEB_ENGINE_DIR}, \"
                        \"which has no wellnote.wasm: build the web edition first (scripts/web/build.sh)\")
              endif()" COMPONENT ombrel)
install(DIRECTORY ${OMBREL_WEB_ENGINE_DIR}/ DESTINATION ${OMBREL_WEB_DIR} COMPONENT ombrel
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
        PATTERN data.data EXCLUDE PATTERN data.js EXCLUDE
        PATTERN ${OMBREL_SITE_TEXT_EDITION} EXCLUDE)
install(FILES ${WELLNOTE_FILES_DIR}/ombrel.1.gz DESTINATION share/man/man1 COMPONENT ombrel)
install(FILES ${WELLNOTE_FILES_DIR}/copyright ${WELLNOTE_FILES_DIR}/ombrel-doc/changelog.gz DESTINATION ${OMBREL_DOC_DIR}
        COMPONENT ombrel)
# The author's guide, and the example issue as its worked example beside it.
install(FILES ${PROJECT_SOURCE_DIR}/content/guide.md DESTINATION ${OMBREL_DOC_DIR} COMPONENT ombrel)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${OMBREL_DOC_DIR}/examples COMPONENT ombrel)
