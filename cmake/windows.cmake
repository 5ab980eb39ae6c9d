# What the Windows build adds to the shared one: libogg and Tremor cross-compiled from
# Debian's sources, the icon of the window class (resource 101), the readers' read-me,
# the zip a Windows user unpacks and double-clicks (target wellnote_zip), and its
# end-to-end test under Wine (CTest label wine).
include(${CMAKE_CURRENT_LIST_DIR}/windows_deps.cmake)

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

  add_test(NAME wine.e2e COMMAND ${CMAKE_SOURCE_DIR}/tests/windows/e2e.sh ${CMAKE_BINARY_DIR}
           ${OMBREL_NATIVE_BUILD_DIR}/data ${OMBREL_NATIVE_BUILD_DIR}/tools/ombrel)
  set_tests_properties(wine.e2e PROPERTIES LABELS wine TIMEOUT 900)
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL ombrel_windows_finish)
