# What the web build adds to the shared one: libogg and Tremor compiled from Debian's
# sources, the program linked for the browser, and the site a reader opens
# (${CMAKE_BINARY_DIR}/site, target web_site): the page and its scripts, the program's
# .js, .wasm and thread worker, the data package that the page loads into the program's
# file system before it starts, and what makes it an app that opens without the network
# (a service worker that keeps the site's files, a web app manifest and its icons). The tests run it in headless Chromium (CTest label web).
include(${CMAKE_CURRENT_LIST_DIR}/cross_deps.cmake)

# The presentation's data comes from the native build, whose tools make it; its `ombrel`
# tool and track generator serve the tests.
set(OMBREL_NATIVE_BUILD_DIR ${CMAKE_SOURCE_DIR}/build CACHE PATH "The native build whose data/ the web build takes")
if(NOT EXISTS ${OMBREL_NATIVE_BUILD_DIR}/data/cover.jpg)
  message(FATAL_ERROR "No ${OMBREL_NATIVE_BUILD_DIR}/data: build the native release first (scripts/build.sh)")
endif()

set(OMBREL_WEB_SITE ${CMAKE_BINARY_DIR}/site)
set(OMBREL_WEB_PACKAGER /usr/bin/python3 ${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py)

# The program: the page script reads the pages' text from its file system (FS); threads from a pool of one worker made before main, which the feeder
# takes at once; memory of a fixed size, so that the page's audio thread keeps its view
# of it, where an allocation that does not fit fails as the engine expects instead of
# ending the run; a file system for the data package, which the page loads separately.
set_target_properties(wellnote PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${OMBREL_WEB_SITE})
target_link_options(wellnote PRIVATE
  -sENVIRONMENT=web,worker
  -sPTHREAD_POOL_SIZE=1
  -sINITIAL_MEMORY=256MB
  -sABORTING_MALLOC=0
  -sFORCE_FILESYSTEM=1
  -sEXPORTED_RUNTIME_METHODS=FS)

# The data package: data.data holds the files of data/, data.js puts them at /data
# before the program starts, in the folder the program runs in.
function(ombrel_web_data_package data_dir out_dir)
  file(GLOB files CONFIGURE_DEPENDS ${data_dir}/*)
  add_custom_command(OUTPUT ${out_dir}/data.data ${out_dir}/data.js
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    COMMAND ${OMBREL_WEB_PACKAGER} ${out_dir}/data.data --preload ${data_dir}@/data --js-output=${out_dir}/data.js
    DEPENDS ${files}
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

# The service worker, told every file of the site that it keeps.
set(site_files ${page_files} ${icon_files} data.js data.data wellnote.js wellnote.wasm wellnote.worker.js)
list(JOIN site_files "', '" OMBREL_WEB_FILES)
set(OMBREL_WEB_FILES "'${OMBREL_WEB_FILES}'")
configure_file(${CMAKE_SOURCE_DIR}/app/web/sw.js ${OMBREL_WEB_SITE}/sw.js @ONLY)
add_custom_target(web_site ALL DEPENDS wellnote ${page_outputs} ${OMBREL_WEB_SITE}/data.data)

if(OMBREL_TESTS)
  include(${CMAKE_CURRENT_LIST_DIR}/web_tests.cmake)
endif()
