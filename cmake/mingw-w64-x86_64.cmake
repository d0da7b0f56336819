# Cross-building for 64-bit Windows with Debian's mingw-w64, in its posix thread model (the
# win32 model has no std::mutex or std::thread). Libraries are looked for only in the
# toolchain's own folder and in the folder the Windows libraries were built into
# (ESTIRPE_WINDOWS_DEPS, build-win/deps/prefix unless told); programs on the build machine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(estirpe_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${estirpe_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${estirpe_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${estirpe_triple}-windres)

if(NOT ESTIRPE_WINDOWS_DEPS)
  get_filename_component(ESTIRPE_WINDOWS_DEPS "${CMAKE_CURRENT_LIST_DIR}/../build-win/deps/prefix"
    ABSOLUTE)
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${estirpe_triple} ${ESTIRPE_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The tests' programs run under Wine.
find_program(ESTIRPE_WINE NAMES wine wine64)
if(ESTIRPE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ESTIRPE_WINE})
endif()
