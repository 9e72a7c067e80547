# A program of this project built in a build of its own (ExternalProject) from the cross/ project
# beside the calling list: for another machine, or with a compiler of its own. It is given the
# source root and version; its tests are built where it says they can run (TESTS) and this
# build's tests are on. CMAKE_ARGS and CACHE_ARGS go to its configure as they are.
include(ExternalProject)

function(add_cross_build target)
  cmake_parse_arguments(PARSE_ARGV 1 build "" "BINARY_DIR;PROGRAM;TESTS" "CMAKE_ARGS;CACHE_ARGS")
  set(tests OFF)
  if(build_TESTS AND (NOT DEFINED BUILD_TESTING OR BUILD_TESTING))
    set(tests ON)
  endif()
  ExternalProject_Add(${target}
    SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/cross
    BINARY_DIR ${build_BINARY_DIR}
    CMAKE_ARGS ${build_CMAKE_ARGS}
    CMAKE_CACHE_ARGS
      -DDUSKINST_SOURCE_ROOT:PATH=${PROJECT_SOURCE_DIR}
      -DDUSKINST_VERSION:STRING=${PROJECT_VERSION}
      -DBUILD_TESTING:BOOL=${tests}
      ${build_CACHE_ARGS}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${build_PROGRAM})
  set(${target}_TESTS ${tests} PARENT_SCOPE)
endfunction()
