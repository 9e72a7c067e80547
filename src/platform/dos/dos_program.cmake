# add_dos_program(<target> <output file> [OWN_START] SOURCES <sources...> [INCLUDE_DIRS <dirs...>]):
# compiles C++ and assembly sources for 16-bit real mode with g++ -m16 and links them into a DOS
# memory image, with our start-up unless the sources bring their own.
find_program(DOS_GXX NAMES g++)
find_program(DOS_LD NAMES ld.bfd ld)
find_program(DOS_OBJCOPY NAMES objcopy)
# Only the compiler's own headers and our two C++ wrappers: no host C library reaches DOS.
execute_process(COMMAND ${DOS_GXX} -print-file-name=include OUTPUT_VARIABLE DOS_GCC_INCLUDE
                OUTPUT_STRIP_TRAILING_WHITESPACE)

# Cached so that add_dos_program works from any directory of the build.
set(DOS_PROGRAM_DIR ${CMAKE_CURRENT_LIST_DIR} CACHE INTERNAL "")
get_filename_component(root ${CMAKE_CURRENT_LIST_DIR}/../../.. ABSOLUTE)
set(DOS_SOURCE_ROOT ${root} CACHE INTERNAL "")
# 16-bit code pays a prefix byte for every 32-bit register and address, so a frame pointer and
# functions inlined into their only caller (their locals join its larger frame) cost more than
# they give. Callees pop their own stack arguments (-mrtd), so assembly routines take theirs in
# registers. Arrays get only the alignment the ABI asks for, no padding for wide loads. Small
# structs come back in registers. A switch compares instead of jumping through a table of 4-byte
# addresses. Each open text file has the 128-byte buffer DOS leaves it. The rest is the core's
# freestanding flags.
set(DOS_CXX_FLAGS
  ${DUSKINST_FREESTANDING_FLAGS}
  -m16 -march=i386 -std=c++20 -Oz -mregparm=3 -nostdlib
  -fomit-frame-pointer -fno-inline-functions-called-once -mrtd -malign-data=abi -freg-struct-return
  -fno-jump-tables -DDUSKINST_TEXT_BUFFER_SIZE=128
  -fno-pic -fno-pie -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-stack-protector
  -fno-threadsafe-statics -fno-tree-loop-distribute-patterns -mpreferred-stack-boundary=2
  -ffunction-sections -fdata-sections -Wall -Wextra -nostdinc -nostdinc++
  -isystem ${CMAKE_CURRENT_LIST_DIR}/include -isystem ${DOS_GCC_INCLUDE} -I${DOS_SOURCE_ROOT}/src
  CACHE INTERNAL "")

function(add_dos_program target output)
  cmake_parse_arguments(PARSE_ARGV 2 DOS "OWN_START" "" "SOURCES;INCLUDE_DIRS")
  list(TRANSFORM DOS_INCLUDE_DIRS PREPEND -I)
  set(sources ${DOS_SOURCES} ${DOS_PROGRAM_DIR}/memory_builtins.cpp)
  if(NOT DOS_OWN_START)
    list(APPEND sources ${DOS_PROGRAM_DIR}/start.S)
  endif()
  set(objects)
  set(object_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}.obj)
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH name ${DOS_SOURCE_ROOT} ${source})
    string(REPLACE "/" "_" name ${name})
    set(object ${object_dir}/${name}.o)
    add_custom_command(OUTPUT ${object}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${object_dir}
      COMMAND ${DOS_GXX} ${DOS_CXX_FLAGS} ${DOS_INCLUDE_DIRS} -MD -MF ${object}.d -c ${source} -o ${object}
      DEPENDS ${source}
      DEPFILE ${object}.d
      COMMENT "DOS: compiling ${name}"
      VERBATIM)
    list(APPEND objects ${object})
  endforeach()
  get_filename_component(output_dir ${output} DIRECTORY)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${output_dir}
    COMMAND ${DOS_LD} -m elf_i386 -nostdlib --gc-sections -z noexecstack --no-warn-rwx-segments -T ${DOS_PROGRAM_DIR}/com_image.ld
            -Map ${object_dir}/image.map -o ${object_dir}/image.elf ${objects}
    COMMAND ${DOS_OBJCOPY} -O binary -j .text -j .rodata -j .data -j .start_up ${object_dir}/image.elf ${output}
    DEPENDS ${objects} ${DOS_PROGRAM_DIR}/com_image.ld
    COMMENT "DOS: linking ${output}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()
