# The DOS footprint benchmark: `cmake --build build --target bench_dos_footprint` prints the
# image size of DUSKINST.EXE, its program and environment blocks while DUSKZIP.EXE runs and the
# memory left for the archive, each beside its target.
add_executable(dos_footprint ${CMAKE_CURRENT_LIST_DIR}/dos_footprint.cpp)
target_link_libraries(dos_footprint PRIVATE dos_box)
add_custom_target(bench_dos_footprint COMMAND dos_footprint
  DEPENDS dos_footprint
  COMMENT "DOS footprint of DUSKINST.EXE" VERBATIM)
