# What the Windows build adds to the shared one: libogg and Tremor cross-compiled from
# Debian's sources, the icon of the window class (resource 101), the readers' read-me,
# the zip a Windows user unpacks and double-clicks (target wellnote_zip), the installer
# that makensis makes with the launcher of its Start menu entry (target wellnote_setup),
# and their tests under Wine (CTest label wine).
include(${CMAKE_CURRENT_LIST_DIR}/windows_deps.cmake)
find_program(OMBREL_MAKENSIS makensis REQUIRED)

# The presentation's data and the program's icon come from the native build, whose tools
# make them; its `ombrel` tool makes the screens the Wine test compares with.
set(OMBREL_NATIVE_BUILD_DIR ${CMAKE_SOURCE_DIR}/build CACHE PATH "The native build whose data/ and icon/ the Windows build takes")

# Test helpers that run under Wine beside the program (tests/windows/e2e.sh).
add_executable(window_probe ${CMAKE_SOURCE_DIR}/tests/windows/window_probe.cpp)
add_executable(sound_check ${CMAKE_SOURCE_DIR}/tests/windows/sound_check.cpp)
target_include_directories(sound_check PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(sound_check PRIVATE vorbisidec)

# The read-me goes into the zip and the installer with Windows line ends, as Notepad
# shows them everywhere.
set(OMBREL_README "${CMAKE_BINARY_DIR}/Read me.txt")
configure_file(${CMAKE_SOURCE_DIR}/scripts/windows/readme.txt.in ${OMBREL_README} @ONLY NEWLINE_STYLE CRLF)

# The installed program's Start menu entry starts it through the launcher, in the user's
# own working folder.
add_executable(launcher WIN32 ${CMAKE_SOURCE_DIR}/scripts/windows/launcher.cpp ${CMAKE_SOURCE_DIR}/app/wellnote.rc)
target_link_libraries(launcher PRIVATE shell32)

# Called once every folder has been read, when the wellnote target exists.
function(ombrel_windows_finish)
  if(NOT TARGET wellnote)
    return()
  endif()
  set(icon ${OMBREL_NATIVE_BUILD_DIR}/icon/wellnote.ico)
  if(NOT EXISTS ${icon})
    message(FATAL_ERROR "No ${icon}: build the native release first (scripts/build.sh)")
  endif()
  target_include_directories(wellnote PRIVATE ${OMBREL_NATIVE_BUILD_DIR}/icon)
  target_include_directories(launcher PRIVATE ${OMBREL_NATIVE_BUILD_DIR}/icon)
  set_source_files_properties(${CMAKE_SOURCE_DIR}/app/wellnote.rc PROPERTIES OBJECT_DEPENDS ${icon})

  set(stage ${CMAKE_BINARY_DIR}/package/wellnote)
  set(zip ${CMAKE_BINARY_DIR}/wellnote.zip)
  add_custom_target(wellnote_zip ALL
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/package ${zip}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:wellnote> ${stage}/
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${OMBREL_NATIVE_BUILD_DIR}/data ${stage}/data
    COMMAND ${CMAKE_COMMAND} -E copy ${OMBREL_README} ${stage}/
    COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/package
            ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip wellnote
    DEPENDS wellnote
    COMMENT "Packing wellnote.zip: wellnote.exe, its data/ and Read me.txt"
    VERBATIM)

  # The installer lists the data folder's files one by one, so that its uninstaller
  # removes those and no others; a file added to or taken from data/ configures again.
  set(data ${OMBREL_NATIVE_BUILD_DIR}/data)
  file(GLOB data_files CONFIGURE_DEPENDS RELATIVE ${data} ${data}/*)
  list(SORT data_files)
  set(data_lines "")
  foreach(name IN LISTS data_files)
    string(APPEND data_lines "!insertmacro \${DATA_FILE} \"${name}\"\n")
  endforeach()
  set(data_list ${CMAKE_BINARY_DIR}/installer_data.nsh)
  file(CONFIGURE OUTPUT ${data_list} CONTENT "${data_lines}" @ONLY)
  list(TRANSFORM data_files PREPEND ${data}/ OUTPUT_VARIABLE data_paths)
  set(nsi ${CMAKE_SOURCE_DIR}/scripts/windows/installer.nsi)
  set(setup ${CMAKE_BINARY_DIR}/wellnote-setup.exe)
  add_custom_command(OUTPUT ${setup}
    COMMAND ${OMBREL_MAKENSIS} -V2 -WX -NOCD
            -DVERSION=${PROJECT_VERSION} -DPROGRAM=$<TARGET_FILE:wellnote> -DLAUNCHER=$<TARGET_FILE:launcher>
            -DREADME=${OMBREL_README} -DDATA=${data} -DDATA_FILES=${data_list} -DICON=${icon}
            -DOUTFILE=${setup} ${nsi}
    DEPENDS ${nsi} wellnote launcher ${OMBREL_README} ${data_list} ${data_paths} ${icon}
    COMMENT "Making wellnote-setup.exe with makensis"
    VERBATIM)
  add_custom_target(wellnote_setup ALL DEPENDS ${setup})

  add_test(NAME wine.e2e COMMAND ${CMAKE_SOURCE_DIR}/tests/windows/e2e.sh ${CMAKE_BINARY_DIR}
           ${data} ${OMBREL_NATIVE_BUILD_DIR}/tools/ombrel)
  set_tests_properties(wine.e2e PROPERTIES LABELS wine TIMEOUT 900)
  add_test(NAME wine.installer COMMAND ${CMAKE_SOURCE_DIR}/tests/windows/installer.sh ${CMAKE_BINARY_DIR}
           ${data} ${OMBREL_NATIVE_BUILD_DIR}/tools/ombrel ${PROJECT_VERSION})
  set_tests_properties(wine.installer PROPERTIES LABELS wine TIMEOUT 600)
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL ombrel_windows_finish)
