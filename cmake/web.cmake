# What the web build adds to the shared one: libogg and Tremor compiled from Debian's
# sources, the program linked for the browser, and the site a reader opens
# (${CMAKE_BINARY_DIR}/site, target web_site): the page and its scripts, the program's
# .js, .wasm and thread worker, the data package that the page loads into the program's
# file system before it starts, and what makes it an app that opens without the network
# (a service worker that keeps the site's files, a web app manifest and its icons). The tests run it in headless Chromium (CTest label web).
include(${CMAKE_CURRENT_LIST_DIR}/cross_deps.cmake)

# The presentation's data comes from the native build, whose tools make it; its `ombrel`
# tool packs the data (the same packer as `ombrel publish`), and with the track generator
# it serves the tests.
set(OMBREL_NATIVE_BUILD_DIR ${CMAKE_SOURCE_DIR}/build CACHE PATH "The native build whose data/ the web build takes")
if(NOT EXISTS ${OMBREL_NATIVE_BUILD_DIR}/data/cover.jpg)
  message(FATAL_ERROR "No ${OMBREL_NATIVE_BUILD_DIR}/data: build the native release first (scripts/build.sh)")
endif()

set(OMBREL_WEB_SITE ${CMAKE_BINARY_DIR}/site)
set(OMBREL_NATIVE_TOOL ${OMBREL_NATIVE_BUILD_DIR}/tools/ombrel)
if(NOT EXISTS ${OMBREL_NATIVE_TOOL})
  message(FATAL_ERROR "No ${OMBREL_NATIVE_TOOL}: the web build packs its data with the native release build's tool")
endif()

# The program: threads from a pool of workers made before main, as a thread starts at once
# only on one of those: one for the sound feeder and OMBREL_WEB_DRAWING_WORKERS for the
# frame's drawing threads, which app/frame_pool.cpp keeps within them. A thread beyond the
# pool would start only at the page's next turn, and a wait for it would hang the page:
# it is refused instead. Memory of a fixed size, so that the page's audio thread keeps its
# view of it, where an allocation that does not fit fails as the engine expects instead of
# ending the run; a file system for the data package, which the page loads separately,
# and from which the page script reads the pages' text (FS).
set(OMBREL_WEB_DRAWING_WORKERS 3)
target_compile_definitions(ombrel_base PRIVATE OMBREL_WEB_DRAWING_WORKERS=${OMBREL_WEB_DRAWING_WORKERS})
math(EXPR web_program_workers "${OMBREL_WEB_DRAWING_WORKERS} + 1")
set_target_properties(wellnote PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${OMBREL_WEB_SITE})
target_link_options(wellnote PRIVATE
  -sENVIRONMENT=web,worker
  -sPTHREAD_POOL_SIZE=${web_program_workers}
  -sPTHREAD_POOL_SIZE_STRICT=2
  -sINITIAL_MEMORY=256MB
  -sABORTING_MALLOC=0
  -sFORCE_FILESYSTEM=1
  -sEXPORTED_RUNTIME_METHODS=FS)

# The data package (`ombrel pack`, tools/pack.h): data.data holds the files of data/,
# data.js puts them at /data before the program starts, in the folder the program runs
# in. `depends` are what makes the folder, when it is made in this build.
function(ombrel_web_data_package data_dir out_dir)
  file(GLOB files CONFIGURE_DEPENDS ${data_dir}/*)
  add_custom_command(OUTPUT ${out_dir}/data.data ${out_dir}/data.js
    COMMAND ${OMBREL_NATIVE_TOOL} pack ${data_dir} ${out_dir}
    DEPENDS ${files} ${OMBREL_NATIVE_TOOL} ${ARGN}
    COMMENT "Packing ${data_dir} into ${out_dir}/data.data"
    VERBATIM)
endfunction()
ombrel_web_data_package(${OMBREL_NATIVE_BUILD_DIR}/data ${OMBREL_WEB_SITE})

set(page_files index.html page.js text_layer.js reader.js manifest.webmanifest)
set(page_outputs)
foreach(file ${page_files})
  add_custom_command(OUTPUT ${OMBREL_WEB_SITE}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/app/web/${file} ${OMBREL_WEB_SITE}/${file}
    DEPENDS ${CMAKE_SOURCE_DIR}/app/web/${file}
    VERBATIM)
  list(APPEND page_outputs ${OMBREL_WEB_SITE}/${file})
endforeach()

# The app's icons, the program's own icon enlarged by the native `ombrel icon`.
set(icon_sizes 192 512)
set(icon_files)
foreach(size ${icon_sizes})
  add_custom_command(OUTPUT ${OMBREL_WEB_SITE}/icon-${size}.png
    COMMAND ${OMBREL_NATIVE_BUILD_DIR}/tools/ombrel icon --png ${size} ${OMBREL_WEB_SITE}/icon-${size}.png
    DEPENDS ${OMBREL_NATIVE_BUILD_DIR}/tools/ombrel
    VERBATIM)
  list(APPEND icon_files icon-${size}.png)
  list(APPEND page_outputs ${OMBREL_WEB_SITE}/icon-${size}.png)
endforeach()

# The text edition of the native build, as the site's own.
set(native_edition ${OMBREL_NATIVE_BUILD_DIR}/${OMBREL_TEXT_EDITION_NAME})
add_custom_command(OUTPUT ${OMBREL_WEB_SITE}/${OMBREL_SITE_TEXT_EDITION}
  COMMAND ${CMAKE_COMMAND} -E copy ${native_edition} ${OMBREL_WEB_SITE}/${OMBREL_SITE_TEXT_EDITION}
  DEPENDS ${native_edition}
  VERBATIM)
list(APPEND page_outputs ${OMBREL_WEB_SITE}/${OMBREL_SITE_TEXT_EDITION})

# The service worker, told every file of the site that it keeps.
set(site_files ${page_files} ${icon_files} ${OMBREL_SITE_TEXT_EDITION} data.js data.data wellnote.js wellnote.wasm wellnote.worker.js)
list(JOIN site_files "', '" OMBREL_WEB_FILES)
set(OMBREL_WEB_FILES "'${OMBREL_WEB_FILES}'")
configure_file(${CMAKE_SOURCE_DIR}/app/web/sw.js ${OMBREL_WEB_SITE}/sw.js @ONLY)
add_custom_target(web_site ALL DEPENDS wellnote ${page_outputs} ${OMBREL_WEB_SITE}/data.data)

if(OMBREL_TESTS)
  include(${CMAKE_CURRENT_LIST_DIR}/web_tests.cmake)
endif()
