# Cross build for 64-bit Windows with Debian's mingw-w64. The posix thread
# model gives std::thread and std::mutex; the C++ runtime is linked in, so the
# program needs nothing beyond the DLLs Windows itself has.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KIVA_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KIVA_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KIVA_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${KIVA_MINGW_PREFIX}-windres)
set(CMAKE_ASM_COMPILER ${KIVA_MINGW_PREFIX}-gcc-posix)

set(CMAKE_FIND_ROOT_PATH /usr/${KIVA_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(KIVA_STATIC_RUNTIME "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${KIVA_STATIC_RUNTIME}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${KIVA_STATIC_RUNTIME}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${KIVA_STATIC_RUNTIME}")
