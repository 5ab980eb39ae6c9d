# libogg and Tremor for the cross builds (Windows, web), compiled from Debian's source
# tarballs with the build's own compiler. scripts/cross-sources.sh puts the tarballs
# into OMBREL_CROSS_SOURCES; they are unpacked into the build tree and built as two
# static libraries:
#   ogg         <ogg/ogg.h>
#   vorbisidec  <tremor/ivorbisfile.h>, linked with ogg
set(OMBREL_CROSS_SOURCES ${CMAKE_BINARY_DIR}/sources CACHE PATH
    "Folder with Debian's libogg and libvorbisidec source tarballs")

function(ombrel_unpack_source pattern name out_dir)
  file(GLOB tarball "${OMBREL_CROSS_SOURCES}/${pattern}")
  if(NOT tarball)
    message(FATAL_ERROR "No ${pattern} in ${OMBREL_CROSS_SOURCES}; run scripts/cross-sources.sh ${OMBREL_CROSS_SOURCES}")
  endif()
  list(GET tarball 0 tarball)
  set(dir ${CMAKE_BINARY_DIR}/deps/${name})
  if(NOT EXISTS ${dir}/.unpacked)
    file(REMOVE_RECURSE ${dir} ${dir}.tmp)
    file(ARCHIVE_EXTRACT INPUT ${tarball} DESTINATION ${dir}.tmp)
    file(GLOB top LIST_DIRECTORIES true ${dir}.tmp/*)
    file(RENAME ${top} ${dir})
    file(REMOVE_RECURSE ${dir}.tmp)
    file(TOUCH ${dir}/.unpacked)
  endif()
  set(${out_dir} ${dir} PARENT_SCOPE)
endfunction()

ombrel_unpack_source("libogg_*.orig.tar.*" libogg ogg_dir)
ombrel_unpack_source("libvorbisidec_*.orig.tar.*" tremor tremor_dir)

# ogg/config_types.h as libogg's own build writes it for a target with <stdint.h>.
set(INCLUDE_INTTYPES_H 1)
set(INCLUDE_STDINT_H 1)
set(INCLUDE_SYS_TYPES_H 1)
set(SIZE16 int16_t)
set(USIZE16 uint16_t)
set(SIZE32 int32_t)
set(USIZE32 uint32_t)
set(SIZE64 int64_t)
set(USIZE64 uint64_t)
set(deps_include ${CMAKE_BINARY_DIR}/deps/include)
configure_file(${ogg_dir}/include/ogg/config_types.h.in ${deps_include}/ogg/config_types.h @ONLY)
file(COPY ${ogg_dir}/include/ogg/ogg.h ${ogg_dir}/include/ogg/os_types.h DESTINATION ${deps_include}/ogg)

add_library(ogg STATIC ${ogg_dir}/src/bitwise.c ${ogg_dir}/src/framing.c)
target_include_directories(ogg PUBLIC ${deps_include})
target_compile_options(ogg PRIVATE -w)

# Tremor's public headers go under tremor/, where its installed copy lives on Linux.
file(COPY ${tremor_dir}/ivorbisfile.h ${tremor_dir}/ivorbiscodec.h ${tremor_dir}/config_types.h
     DESTINATION ${deps_include}/tremor)
set(tremor_sources mdct.c block.c window.c synthesis.c info.c floor1.c floor0.c vorbisfile.c
    res012.c mapping0.c registry.c codebook.c sharedbook.c)
list(TRANSFORM tremor_sources PREPEND ${tremor_dir}/)
add_library(vorbisidec STATIC ${tremor_sources})
target_include_directories(vorbisidec PRIVATE ${tremor_dir})
target_link_libraries(vorbisidec PUBLIC ogg)
target_compile_options(vorbisidec PRIVATE -w)
