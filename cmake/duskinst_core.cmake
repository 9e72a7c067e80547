# The core and its flags, one description for every build that includes it: the native build,
# the static Linux builds and the Windows build (each its own CMake project), and the DOS program,
# which takes the same source lists and freestanding flags.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
add_compile_options(-Wall -Wextra)

# The core builds for DOS as well: no heap, no exceptions, no hosted library.
set(DUSKINST_FREESTANDING_FLAGS -ffreestanding -fno-exceptions -fno-rtti)

include(${CMAKE_CURRENT_LIST_DIR}/../src/sources.cmake)

# An object library of the given sources, handing the source folder on to what links it.
function(add_duskinst_objects target)
  add_library(${target} OBJECT ${ARGN})
  target_include_directories(${target} PUBLIC ${DUSKINST_SRC_DIR})
endfunction()

# The core, the platform logic every backend shares and the native programs' command line, as
# object libraries in the calling directory.
macro(add_duskinst_core version)
  add_duskinst_objects(duskinst_core ${DUSKINST_CORE_SOURCES})
  target_compile_options(duskinst_core PRIVATE ${DUSKINST_FREESTANDING_FLAGS})

  add_duskinst_objects(platform_shared ${DUSKINST_PLATFORM_SHARED_SOURCES})
  target_compile_options(platform_shared PRIVATE ${DUSKINST_FREESTANDING_FLAGS})

  add_library(platform_native_start OBJECT ${DUSKINST_NATIVE_START_SOURCE})
  target_compile_definitions(platform_native_start PRIVATE DUSKINST_VERSION="${version}")
endmacro()

# A native program: the core's main, read after the command line (--wrap=main), over the core,
# the shared platform logic and the given backend libraries; other sources (a resource) may follow
# SOURCES.
function(add_duskinst_program target)
  cmake_parse_arguments(PARSE_ARGV 1 PROGRAM "" "" "BACKENDS;SOURCES")
  add_executable(${target} ${DUSKINST_MAIN_SOURCE} ${PROGRAM_SOURCES})
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:${DUSKINST_FREESTANDING_FLAGS}>)
  target_link_libraries(${target} PRIVATE duskinst_core platform_shared ${PROGRAM_BACKENDS}
                                          platform_native_start)
  target_link_options(${target} PRIVATE LINKER:--wrap=main)
endfunction()
