# The POSIX backend's libraries, for the native build and the static Linux builds: its disk,
# program and stop roles over `zlib` (the self-unpacking archive's data is inflated by zlib, as the
# caller links it), its key decoding, its console and its terminal device.
set(DUSKINST_POSIX_BACKEND_LIBRARIES platform_posix_services platform_posix_key_decoding
                                     platform_posix_console platform_posix_terminal)

macro(add_posix_backend zlib)
  add_duskinst_objects(platform_posix_services ${DUSKINST_POSIX_SERVICES_SOURCES})
  target_link_libraries(platform_posix_services PUBLIC ${zlib})

  add_duskinst_objects(platform_posix_key_decoding ${DUSKINST_POSIX_KEY_DECODING_SOURCES})
  add_duskinst_objects(platform_posix_console ${DUSKINST_POSIX_CONSOLE_SOURCES})
  add_duskinst_objects(platform_posix_terminal ${DUSKINST_POSIX_TERMINAL_SOURCES})
endmacro()
