# What the Windows build adds to the shared one: libogg and Tremor cross-compiled from
# Debian's sources, the icon of the window class (resource 101), and the zip a Windows
# user unpacks and double-clicks (target wellnote_zip).
include(${CMAKE_CURRENT_LIST_DIR}/windows_deps.cmake)

find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(OMBREL_ICON ${CMAKE_BINARY_DIR}/icon/wellnote.ico)
add_custom_command(
  OUTPUT ${OMBREL_ICON}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icon
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/windows/make_icon.py ${OMBREL_ICON}
  DEPENDS ${CMAKE_SOURCE_DIR}/scripts/windows/make_icon.py
  COMMENT "Drawing the program's icon")
add_custom_target(wellnote_icon DEPENDS ${OMBREL_ICON})

# The presentation's data comes from the native build, whose tools make it from content/.
set(OMBREL_WINDOWS_DATA_DIR "" CACHE PATH "The data/ folder that goes beside wellnote.exe in the zip")

# Test helpers that run under Wine beside the program (tests/windows/e2e.sh).
add_executable(window_probe ${CMAKE_SOURCE_DIR}/tests/windows/window_probe.cpp)
add_executable(sound_check ${CMAKE_SOURCE_DIR}/tests/windows/sound_check.cpp)
target_link_libraries(sound_check PRIVATE vorbisidec)

# Called once every folder has been read, when the wellnote target exists.
function(ombrel_windows_finish)
  if(NOT TARGET wellnote)
    return()
  endif()
  add_dependencies(wellnote wellnote_icon)
  target_include_directories(wellnote PRIVATE ${CMAKE_BINARY_DIR}/icon)

  if(NOT OMBREL_WINDOWS_DATA_DIR)
    return()
  endif()
  set(stage ${CMAKE_BINARY_DIR}/package/wellnote)
  set(zip ${CMAKE_BINARY_DIR}/wellnote.zip)
  add_custom_target(wellnote_zip
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/package ${zip}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:wellnote> ${stage}/
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${OMBREL_WINDOWS_DATA_DIR} ${stage}/data
    COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/package
            ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip wellnote
    DEPENDS wellnote
    COMMENT "Packing wellnote.zip: wellnote.exe and its data/"
    VERBATIM)
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL ombrel_windows_finish)
