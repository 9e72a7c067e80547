# What an operator gets: the installed files, the DOS distribution folder build/dist/ and the
# Debian package made by cpack.
include(GNUInstallDirs)

set(DUSKINST_DOS_EXE ${PROJECT_BINARY_DIR}/dos/DUSKINST.EXE)
set(DUSKINST_DIST_DIR ${PROJECT_BINARY_DIR}/dist)

# The operators' README travels as a DOS text file: CR LF line ends, made from the LF source.
configure_file(${PROJECT_SOURCE_DIR}/dist/README.TXT ${DUSKINST_DIST_DIR}/README.TXT @ONLY
               NEWLINE_STYLE DOS)

# Manual pages are installed gzip-compressed, without a time stamp, as Debian does.
set(DUSKINST_MAN_PAGE ${PROJECT_BINARY_DIR}/man/duskinst.1.gz)
add_custom_command(
  OUTPUT ${DUSKINST_MAN_PAGE}
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/docs/duskinst.1
          ${PROJECT_BINARY_DIR}/man/duskinst.1
  COMMAND gzip -9nf ${PROJECT_BINARY_DIR}/man/duskinst.1
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/duskinst.1
  COMMENT "Compressing the manual page"
  VERBATIM)
add_custom_target(man_page ALL DEPENDS ${DUSKINST_MAN_PAGE})

# The DOS distribution folder: DUSKINST.EXE beside README.TXT, once the DOS build exists.
set(DUSKINST_PACKAGE_KIND native)
if(TARGET duskinst_dos)
  set(DUSKINST_PACKAGE_KIND native+dos)
  add_custom_command(
    OUTPUT ${DUSKINST_DIST_DIR}/DUSKINST.EXE
    COMMAND ${CMAKE_COMMAND} -E copy ${DUSKINST_DOS_EXE} ${DUSKINST_DIST_DIR}/DUSKINST.EXE
    DEPENDS duskinst_dos ${DUSKINST_DOS_EXE}
    COMMENT "Copying DUSKINST.EXE into the distribution folder"
    VERBATIM)
  add_custom_target(dist ALL DEPENDS ${DUSKINST_DIST_DIR}/DUSKINST.EXE)
endif()

# The Windows distribution, once the MinGW-w64 build exists: build/duskinst-windows.zip holding
# duskinst.exe (its debugging information stripped), README.TXT and the manual as CR LF text (the
# manual page's Windows text, -rW1).
find_program(ZIP_PROGRAM zip)
find_program(GROFF_PROGRAM groff)
find_program(MINGW_W64_STRIP x86_64-w64-mingw32-strip)
if(TARGET duskinst_windows AND ZIP_PROGRAM AND GROFF_PROGRAM AND MINGW_W64_STRIP)
  set(windows_dist ${PROJECT_BINARY_DIR}/dist-windows)
  set(DUSKINST_WINDOWS_ZIP ${PROJECT_BINARY_DIR}/duskinst-windows.zip)
  add_custom_command(
    OUTPUT ${DUSKINST_WINDOWS_ZIP}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${windows_dist} ${DUSKINST_WINDOWS_ZIP}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${windows_dist}
    COMMAND ${MINGW_W64_STRIP} -o ${windows_dist}/duskinst.exe ${DUSKINST_WINDOWS_EXE}
    COMMAND ${CMAKE_COMMAND} -E copy ${DUSKINST_DIST_DIR}/README.TXT ${windows_dist}/README.TXT
    COMMAND sh -c "${GROFF_PROGRAM} -man -Tascii -P-bcou -rW1 \"$0\" | sed 's/$/\\r/' > \"$1\""
            ${PROJECT_SOURCE_DIR}/docs/duskinst.1 ${windows_dist}/DUSKINST.TXT
    COMMAND ${ZIP_PROGRAM} -q -X -j ${DUSKINST_WINDOWS_ZIP} ${windows_dist}/duskinst.exe
            ${windows_dist}/README.TXT ${windows_dist}/DUSKINST.TXT
    DEPENDS duskinst_windows ${DUSKINST_WINDOWS_EXE} ${DUSKINST_DIST_DIR}/README.TXT
            ${PROJECT_SOURCE_DIR}/docs/duskinst.1
    COMMENT "Packing duskinst.exe, README.TXT and the manual into duskinst-windows.zip"
    VERBATIM)
  add_custom_target(dist_windows ALL DEPENDS ${DUSKINST_WINDOWS_ZIP})
endif()

# The static Linux programs' downloads, once their builds exist: build/duskinst-linux-ARCH.tar.gz
# holding the folder duskinst-linux-ARCH with duskinst (its debugging information stripped), the
# manual page and README.TXT (LF text), made the same from the same files.
set(linux_strip_arm64 aarch64-linux-gnu-strip)
set(linux_strip_armhf arm-linux-gnueabihf-strip)
set(linux_strip_${DUSKINST_LINUX_NATIVE_ARCH} strip)
set(DUSKINST_LINUX_README ${PROJECT_BINARY_DIR}/dist-linux/README.TXT)
configure_file(${PROJECT_SOURCE_DIR}/dist/README.TXT ${DUSKINST_LINUX_README} @ONLY
               NEWLINE_STYLE UNIX)
set(linux_targets "")
foreach(entry ${DUSKINST_LINUX_BUILDS})
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 arch)
  list(GET fields 1 program)
  find_program(LINUX_STRIP_${arch} ${linux_strip_${arch}})
  if(NOT LINUX_STRIP_${arch})
    continue()
  endif()
  set(folder duskinst-linux-${arch})
  set(staging ${PROJECT_BINARY_DIR}/dist-linux/${arch})
  set(tarball ${PROJECT_BINARY_DIR}/${folder}.tar.gz)
  add_custom_command(
    OUTPUT ${tarball}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${staging} ${tarball}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${staging}/${folder}
    COMMAND ${LINUX_STRIP_${arch}} -o ${staging}/${folder}/duskinst ${program}
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/docs/duskinst.1
            ${DUSKINST_LINUX_README} ${staging}/${folder}
    COMMAND sh -c "tar -C \"$0\" --sort=name --owner=0 --group=0 --numeric-owner --mtime=@0 -cf - \"$1\" | gzip -9n > \"$2\""
            ${staging} ${folder} ${tarball}
    DEPENDS duskinst_linux_${arch} ${program} ${PROJECT_SOURCE_DIR}/docs/duskinst.1
            ${DUSKINST_LINUX_README}
    COMMENT "Packing the static duskinst for ${arch}, its manual page and README.TXT into ${folder}.tar.gz"
    VERBATIM)
  add_custom_target(dist_linux_${arch} DEPENDS ${tarball})
  set(DUSKINST_LINUX_TARBALL_${arch} ${tarball})
  set(DUSKINST_LINUX_FOLDER_${arch} ${folder})
  list(APPEND linux_targets dist_linux_${arch})
endforeach()
# Through the targets of each machine, not their files: a second target naming the same output
# would get a rule of its own, and a parallel build would make one tarball twice at once.
if(linux_targets)
  add_custom_target(dist_linux ALL)
  add_dependencies(dist_linux ${linux_targets})
endif()

# The package's copyright file and changelog, the latter gzip-compressed as Debian installs it.
set(DUSKINST_CHANGELOG ${PROJECT_BINARY_DIR}/doc/changelog.gz)
add_custom_command(
  OUTPUT ${DUSKINST_CHANGELOG}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/doc
  COMMAND sh -c "gzip -9nc \"$0\" > \"$1\"" ${PROJECT_SOURCE_DIR}/dist/changelog
          ${DUSKINST_CHANGELOG}
  DEPENDS ${PROJECT_SOURCE_DIR}/dist/changelog
  COMMENT "Compressing the changelog"
  VERBATIM)
add_custom_target(changelog ALL DEPENDS ${DUSKINST_CHANGELOG})

install(TARGETS duskinst RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${DUSKINST_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${DUSKINST_DIST_DIR}/README.TXT DESTINATION ${CMAKE_INSTALL_DATADIR}/duskinst)
install(FILES ${PROJECT_SOURCE_DIR}/dist/copyright ${DUSKINST_CHANGELOG}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(TARGET duskinst_dos)
  install(FILES ${DUSKINST_DOS_EXE} DESTINATION ${CMAKE_INSTALL_DATADIR}/duskinst)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME duskinst)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "DUSKINST developers <duskinst@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "installer of the DUSKFANG module for the LORD BBS host")
# cpack puts the summary on the Description line itself; this is the long description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "DUSKINST sets up the DUSKFANG add-on module in a LORD directory: it creates
the DUSKFANG directory, moves the delivered files into it, writes DUSKFANG.CFG
from the SysOp's answers, adds the module to 3RDPARTY.DAT and runs the
module's archive. It also takes the module out of 3RDPARTY.DAT again.
.
This package holds the native program, which works on this machine's file
system as on a DOS disk, and the DOS program DUSKINST.EXE for copying to a
DOS machine.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
