# libogg and Tremor for the Windows build: the recipe the cross builds share.
include(${CMAKE_CURRENT_LIST_DIR}/cross_deps.cmake)
