# Every source list of the programs, once: the native build, the DOS program, the static Linux
# builds, the Windows build and the tests and fuzzers all take their sources from here.
set(DUSKINST_SRC_DIR ${CMAKE_CURRENT_LIST_DIR})
set(src ${DUSKINST_SRC_DIR})
set(posix ${src}/platform/posix)
set(windows ${src}/platform/windows)
set(dos ${src}/platform/dos)

# Text files and the host list: the part of the core that the build's text buffer size
# (kTextBufferSize) shapes, which the tests build again over the DOS program's 128 bytes.
set(DUSKINST_TEXT_FILE_SOURCES
  ${src}/install/text_file.cpp
  ${src}/install/text_runs.cpp
  ${src}/install/host_list.cpp
)

# The core: the menu, the key pause and the installation jobs. Freestanding.
set(DUSKINST_CORE_SOURCES
  ${src}/main/menu.cpp
  ${src}/install/key_pause.cpp
  ${DUSKINST_TEXT_FILE_SOURCES}
  ${src}/install/host_directory.cpp
  ${src}/install/new_installation.cpp
  ${src}/install/uninstall.cpp
)
# Program start, for the programs only: tests run the jobs on their own.
set(DUSKINST_MAIN_SOURCE ${src}/main/main.cpp)

# Platform logic shared by every backend: keyboard reading, line editing, text output, Ctrl-Break,
# the run-error report and the screen model.
set(DUSKINST_PLATFORM_SHARED_SOURCES
  ${src}/platform/text_screen.cpp
  ${src}/platform/break_flag.cpp
  ${src}/platform/console_break.cpp
  ${src}/platform/console_lines.cpp
  ${src}/platform/key_reader.cpp
  ${src}/platform/run_error_report.cpp
)

# The native hosts' shared pieces: the DOS handle table and directory change, the code page DOS
# names are converted by, the program role, the program's two ends and the stand-ins for the DOS
# programs a native host lacks, built on the backend contract and the few host calls of
# platform/native/native_host.h, disk_directory_host.h, program_start.h and stop_host.h.
set(DUSKINST_NATIVE_SHARED_SOURCES
  ${src}/platform/native/code_page_437.cpp
  ${src}/platform/native/disk_handles.cpp
  ${src}/platform/native/disk_directories.cpp
  ${src}/platform/native/dos_reason.cpp
  ${src}/platform/native/command_line.cpp
  ${src}/platform/native/command_interpreter.cpp
  ${src}/platform/native/dos_date_time.cpp
  ${src}/platform/native/zip_archive.cpp
  ${src}/platform/native/archive_member.cpp
  ${src}/platform/native/self_unpacking_archive.cpp
  ${src}/platform/native/program.cpp
  ${src}/platform/native/stop.cpp
)

# Both native programs: the command line, read before the core's main (for the programs only; the
# tests run the core without it).
set(DUSKINST_NATIVE_START_SOURCE ${src}/platform/native/start.cpp)

# POSIX: DOS disk, program and stop services on a POSIX file system, with the native hosts' shared
# pieces they stand on.
set(DUSKINST_POSIX_SERVICES_SOURCES
  ${DUSKINST_NATIVE_SHARED_SOURCES}
  ${posix}/disk_errors.cpp
  ${posix}/disk_host_calls.cpp
  ${posix}/disk_paths.cpp
  ${posix}/disk_drives.cpp
  ${posix}/disk_directory_changes.cpp
  ${posix}/disk_trust.cpp
  ${posix}/disk_names.cpp
  ${posix}/disk_unpacking_walks.cpp
  ${posix}/disk.cpp
  ${posix}/disk_new_files.cpp
  ${posix}/disk_replacement.cpp
  ${posix}/disk_handles.cpp
  ${posix}/stop_signals.cpp
  ${posix}/stop.cpp
  ${posix}/native_host.cpp
  ${posix}/program.cpp
  ${posix}/program_trust.cpp
)
# POSIX: terminal bytes to PC keys.
set(DUSKINST_POSIX_KEY_DECODING_SOURCES ${posix}/keyboard_decoder.cpp)
# POSIX: the console and keyboard on a terminal device, its input and output, and its handover.
set(DUSKINST_POSIX_CONSOLE_SOURCES
  ${posix}/keyboard.cpp
  ${posix}/console.cpp
  ${posix}/console_input.cpp
  ${posix}/console_output.cpp
  ${posix}/console_handover.cpp
  ${posix}/console_relay.cpp
  ${posix}/console_program_output.cpp
  ${posix}/console_charset.cpp
)
# POSIX: the terminal device, the controlling terminal.
set(DUSKINST_POSIX_TERMINAL_SOURCES ${posix}/console_terminal.cpp)

# Windows: the disk, program and stop roles with the native hosts' shared pieces they stand on;
# the files named *_host hold every call of the Windows API.
set(DUSKINST_WINDOWS_SERVICES_SOURCES
  ${DUSKINST_NATIVE_SHARED_SOURCES}
  ${windows}/native_host.cpp
  ${windows}/disk_errors.cpp
  ${windows}/disk_host_calls.cpp
  ${windows}/disk_drives.cpp
  ${windows}/disk_directory_changes.cpp
  ${windows}/disk_security_host.cpp
  ${windows}/disk_trust.cpp
  ${windows}/disk.cpp
  ${windows}/program_host.cpp
  ${windows}/program.cpp
  ${windows}/stop_host.cpp
  ${windows}/stop.cpp
)
# Windows: the console and keyboard roles.
set(DUSKINST_WINDOWS_CONSOLE_SOURCES
  ${windows}/console_host.cpp
  ${windows}/console.cpp
  ${windows}/keyboard_keys.cpp
  ${windows}/keyboard.cpp
)

# DOS: the backend of DUSKINST.EXE.
set(DUSKINST_DOS_BACKEND_SOURCES
  ${dos}/console.cpp
  ${dos}/console_output.S
  ${dos}/keyboard.cpp
  ${dos}/disk.cpp
  ${dos}/disk_path.cpp
  ${dos}/program.cpp
  ${dos}/stop.cpp
  ${dos}/stop_handlers.S
  ${dos}/program_exec.S
  ${dos}/dos_call.S
)
unset(src)
unset(posix)
unset(windows)
unset(dos)
