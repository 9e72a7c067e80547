# Every set of test sources that more than one test build compiles, with each host's form of it,
# once: the native tests, the static Linux builds' tests (tests/linux/cross) and the Windows
# build's tests under wine (tests/windows/unit) all take them from here. Sources that one build
# alone compiles are listed beside its targets.
set(tests_root ${CMAKE_CURRENT_LIST_DIR})
set(support_root ${tests_root}/support)
set(windows_unit_root ${tests_root}/windows/unit)

# Test files: real files byte for byte, the report a run error leaves, self-unpacking archives
# made by zip or byte by byte, generated installation scenarios; then each host's temporary trees
# and small file system.
set(DUSKINST_TEST_FILES_SOURCES
  ${support_root}/file_bytes.cpp
  ${support_root}/run_error_output.cpp
  ${support_root}/archive_maker.cpp
  ${support_root}/stored_zip.cpp
  ${support_root}/generated_scenarios.cpp
)
set(DUSKINST_POSIX_TEST_FILES_SOURCES
  ${DUSKINST_TEST_FILES_SOURCES}
  ${support_root}/temp_tree.cpp
  ${support_root}/small_file_system.cpp
)
set(DUSKINST_WINDOWS_TEST_FILES_SOURCES
  ${DUSKINST_TEST_FILES_SOURCES}
  ${windows_unit_root}/temp_tree_windows.cpp
  ${windows_unit_root}/small_file_system_windows.cpp
)

# Dialogue runs: the scripted console and the screens it leaves; then each host's runs (forked on
# POSIX, death tests' children on Windows) and drive mapping. On Windows the console role's host
# calls come too: the stop role hands the console back through them.
set(DUSKINST_TEST_DIALOGUE_SOURCES
  ${support_root}/scripted_console.cpp
  ${support_root}/dialogue_screen.cpp
)
set(DUSKINST_POSIX_TEST_DIALOGUE_SOURCES
  ${DUSKINST_TEST_DIALOGUE_SOURCES}
  ${support_root}/dialogue_run.cpp
  ${support_root}/drive_mapping.cpp
)
set(DUSKINST_WINDOWS_TEST_DIALOGUE_SOURCES
  ${DUSKINST_TEST_DIALOGUE_SOURCES}
  ${windows_unit_root}/dialogue_run_windows.cpp
  ${windows_unit_root}/drive_mapping_windows.cpp
  ${DUSKINST_SRC_DIR}/platform/windows/console_host.cpp
)

# The text file and host list tests, with the line reader they read back with.
set(DUSKINST_TEXT_FILE_TEST_SOURCES
  ${tests_root}/install/text_file_test.cpp
  ${tests_root}/install/host_list_test.cpp
  ${support_root}/text_lines.cpp
)
# The installation and uninstall dialogues' tests; each host brings its recording archive.
set(DUSKINST_DIALOGUE_TEST_SOURCES
  ${tests_root}/install/dialogue_files.cpp
  ${tests_root}/install/installation_dialogue_test.cpp
  ${tests_root}/install/uninstall_dialogue_test.cpp
)
# POSIX: both, the recording archive a script.
set(DUSKINST_POSIX_INSTALL_TEST_SOURCES
  ${DUSKINST_DIALOGUE_TEST_SOURCES}
  ${DUSKINST_TEXT_FILE_TEST_SOURCES}
  ${tests_root}/install/recording_archive_script.cpp
)

# The console tests: screen model, key decoding and reading, the menu dialogue.
set(DUSKINST_CONSOLE_TEST_SOURCES
  ${tests_root}/console/text_screen_test.cpp
  ${tests_root}/console/keyboard_decoder_test.cpp
  ${tests_root}/console/key_reader_test.cpp
  ${tests_root}/console/menu_dialogue_test.cpp
)

# The list rewrite's programs, one per text buffer size, and the differential test over them.
set(DUSKINST_LIST_REWRITE_VARIANT_SOURCES ${tests_root}/install/list_rewrite_variant.cpp)
set(DUSKINST_LIST_REWRITE_DIFFERENTIAL_TEST_SOURCES
  ${tests_root}/install/list_rewrite_differential_test.cpp)

# The backend contract's conformance cases, with each host's file security and known faults.
set(DUSKINST_CONTRACT_TEST_SOURCES ${tests_root}/contract/contract_test.cpp)
set(DUSKINST_POSIX_CONTRACT_TEST_SOURCES
  ${DUSKINST_CONTRACT_TEST_SOURCES}
  ${tests_root}/contract/file_security_posix.cpp
  ${tests_root}/contract/known_faults_posix.cpp
)
set(DUSKINST_WINDOWS_CONTRACT_TEST_SOURCES
  ${DUSKINST_CONTRACT_TEST_SOURCES}
  ${tests_root}/contract/file_security_windows.cpp
  ${tests_root}/contract/known_faults_windows.cpp
  ${windows_unit_root}/file_security_windows.cpp
)

# The fault switch in front of the backend's calls named here, wrapped by those C names at link
# time, with each host's kill.
set(DUSKINST_FAULT_SWITCHED_CALLS ChangeDirectory MakeDirectory OpenFileToRead CreateFile
    ReadFromFile WriteToFile CloseFile DeleteFile RenameFile RunProgram)
set(DUSKINST_POSIX_FAULT_SWITCH_SOURCES
  ${tests_root}/fault/disk_fault_switch.cpp
  ${tests_root}/fault/disk_fault_host_posix.cpp
)
set(DUSKINST_WINDOWS_FAULT_SWITCH_SOURCES
  ${tests_root}/fault/disk_fault_switch.cpp
  ${tests_root}/fault/disk_fault_host_windows.cpp
)
# The host directory of the fault and crash runs, the fault runs every host makes and the crash
# runs.
set(DUSKINST_FAULT_HOST_SOURCES ${tests_root}/fault/host_fixture.cpp)
set(DUSKINST_FAULT_TEST_SOURCES ${tests_root}/fault/disk_fault_test.cpp)
set(DUSKINST_CRASH_TEST_SOURCES ${tests_root}/crash/crash_test.cpp)
unset(tests_root)
unset(support_root)
unset(windows_unit_root)
