# The web build's tests, each in headless Chromium against a local server (CTest label
# web, tests/web/web_test.py): the page, the sound handed to Web Audio, the enlarged screen
# and a screen size from the address, a server without the isolation headers, a data
# package without a picture, the frame paths' own unit tests compiled for the browser, a
# scripted gamepad, the reader's: the text layer and its audit, links and resume, a visit
# without the network and a phone's touch and layout, and a starter issue published with
# `ombrel publish`.
set(OMBREL_WEB_TEST_DATA ${CMAKE_BINARY_DIR}/test-data)
set(native_data ${OMBREL_NATIVE_BUILD_DIR}/data)
file(GLOB native_files CONFIGURE_DEPENDS ${native_data}/*)
set(make_track ${OMBREL_NATIVE_BUILD_DIR}/tests/support/make_track)
set(ombrel_tool ${OMBREL_NATIVE_TOOL})
if(NOT EXISTS ${make_track})
  message(FATAL_ERROR "No ${make_track}: the web tests take it from the native release build")
endif()

# Data packages of their own for some tests: the presentation's data with two short
# generated tracks as its music (the sound test decodes them whole), without the page
# picture of page 2 and without the pages' text (the missing picture test, on a data
# folder as it was before the text). The reader tests take the presentation's
# own data, whose text.json holds the pages' text.
set(sound_data ${OMBREL_WEB_TEST_DATA}/sound-data)
set(sound_made ${sound_data}/music1.ogg ${sound_data}/music2.ogg)
add_custom_command(OUTPUT ${sound_made}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${native_data} ${sound_data}
  COMMAND ${make_track} ${sound_data}/music1.ogg 44100 2 50000 440
  COMMAND ${make_track} ${sound_data}/music2.ogg 22050 2 30000 330
  DEPENDS ${native_files}
  VERBATIM)
set(missing_data ${OMBREL_WEB_TEST_DATA}/missing-data)
set(missing_made ${missing_data}/cover.jpg)
add_custom_command(OUTPUT ${missing_made}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${native_data} ${missing_data}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${missing_data}/02.jpg ${missing_data}/text.json
  DEPENDS ${native_files}
  VERBATIM)
foreach(variant sound missing)
  ombrel_web_data_package(${${variant}_data} ${OMBREL_WEB_TEST_DATA}/${variant} ${${variant}_made})
endforeach()
add_custom_target(web_test_data ALL DEPENDS ${OMBREL_WEB_TEST_DATA}/sound/data.data
                                            ${OMBREL_WEB_TEST_DATA}/missing/data.data)

# Compares what the sound test captured with Tremor's own decode; run by Node.
add_executable(sound_check ${CMAKE_SOURCE_DIR}/tests/web/sound_check.cpp)
target_include_directories(sound_check PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(sound_check PRIVATE vorbisidec)
# Compiled as it loads: a Node with fetch would otherwise ask it for the .wasm by path.
target_link_options(sound_check PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sINITIAL_MEMORY=64MB
  -sWASM_ASYNC_COMPILATION=0)

# The frame paths' unit tests (reference, fused) and the choice of drawing threads as the
# browser runs them, on the drawing threads' workers, with GoogleTest built from Debian's
# source package; tests/web/unit.html runs them.
set(OMBREL_WEB_UNIT ${CMAKE_BINARY_DIR}/unit)
add_subdirectory(/usr/src/googletest/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
add_executable(frame_tests ${CMAKE_SOURCE_DIR}/tests/app/frame_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/app/frame_fit_test.cpp)
target_include_directories(frame_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(frame_tests PRIVATE ombrel_engine gtest_main)
set_target_properties(frame_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${OMBREL_WEB_UNIT})
target_link_options(frame_tests PRIVATE -sENVIRONMENT=web,worker -sEXIT_RUNTIME=1 -sINITIAL_MEMORY=256MB
  -sPTHREAD_POOL_SIZE=${OMBREL_WEB_DRAWING_WORKERS} -sPTHREAD_POOL_SIZE_STRICT=2)
add_custom_command(OUTPUT ${OMBREL_WEB_UNIT}/index.html
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/tests/web/unit.html ${OMBREL_WEB_UNIT}/index.html
  DEPENDS ${CMAKE_SOURCE_DIR}/tests/web/unit.html
  VERBATIM)
add_custom_target(web_unit ALL DEPENDS frame_tests ${OMBREL_WEB_UNIT}/index.html)

set(web_test /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/web/web_test.py
    --site ${OMBREL_WEB_SITE} --data ${native_data} --ombrel ${ombrel_tool} --work ${CMAKE_BINARY_DIR}/test-work)
add_test(NAME web.page COMMAND ${web_test} page)
add_test(NAME web.sound COMMAND ${web_test} sound --variant ${OMBREL_WEB_TEST_DATA}/sound
         --tracks ${sound_data} --sound-check $<TARGET_FILE:sound_check>)
add_test(NAME web.scale COMMAND ${web_test} scale)
add_test(NAME web.isolation COMMAND ${web_test} isolation)
add_test(NAME web.missing COMMAND ${web_test} missing --variant ${OMBREL_WEB_TEST_DATA}/missing)
add_test(NAME web.frame COMMAND ${web_test} frame --unit ${OMBREL_WEB_UNIT})
add_test(NAME web.gamepad COMMAND ${web_test} gamepad)
foreach(case reader links touch offline present)
  add_test(NAME web.${case} COMMAND ${web_test} ${case})
endforeach()
# A starter issue published with the native tool from this build's engine, shown there.
add_test(NAME web.published COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/web/published_test.py
         --site ${OMBREL_WEB_SITE} --ombrel ${ombrel_tool} --work ${CMAKE_BINARY_DIR}/test-work)
set_tests_properties(web.page web.sound web.scale web.isolation web.missing web.frame web.gamepad
                     web.reader web.links web.touch web.offline web.present web.published
                     PROPERTIES LABELS web TIMEOUT 300)

# The decoder under Node, with the web build's code: its kernel tests at each vector level
# (tests/image/jpeg_steps_test.cpp, and that the WebAssembly SIMD level is the one picked),
# and every shipped picture decoded at each level against the reference decoder's bytes by
# one round of the web decode benchmark (bench/image/jpeg_web_bench.cpp, which
# scripts/bench-decode-web.sh times).
set(node_program_options -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sWASM_ASYNC_COMPILATION=0)
add_executable(decoder_tests ${CMAKE_SOURCE_DIR}/tests/image/jpeg_steps_test.cpp ${CMAKE_SOURCE_DIR}/tests/image/jpeg_fixture_bytes.cpp
                             ${CMAKE_SOURCE_DIR}/tests/web/decoder_level_test.cpp)
target_include_directories(decoder_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(decoder_tests PRIVATE ombrel_jpeg_reference gtest_main)
target_link_options(decoder_tests PRIVATE ${node_program_options} -sINITIAL_MEMORY=256MB)
add_executable(jpeg_web_bench ${CMAKE_SOURCE_DIR}/bench/image/jpeg_web_bench.cpp)
target_link_libraries(jpeg_web_bench PRIVATE ombrel_jpeg_reference)
target_link_options(jpeg_web_bench PRIVATE ${node_program_options} -sINITIAL_MEMORY=1GB)
file(GLOB shipped_pictures CONFIGURE_DEPENDS ${native_data}/*.jpg)
add_test(NAME web.decoder COMMAND node $<TARGET_FILE:decoder_tests>)
add_test(NAME web.decode COMMAND node $<TARGET_FILE:jpeg_web_bench> --rounds 1 ${shipped_pictures})
set_tests_properties(web.decoder web.decode PROPERTIES LABELS web TIMEOUT 300)
