# 64-bit Windows with Debian's MinGW-w64, the posix-threads flavour (std::thread and std::mutex).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ONDREL_MINGW_HOST x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${ONDREL_MINGW_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ONDREL_MINGW_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${ONDREL_MINGW_HOST}-windres)

# The libraries tools/windows/build-mingw-deps.sh built, in the prefix it printed.
set(ONDREL_MINGW_PREFIX "" CACHE PATH "The prefix of the static MinGW libraries")
set(CMAKE_FIND_ROOT_PATH /usr/${ONDREL_MINGW_HOST} ${ONDREL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A plug-in is loaded into hosts built with other compilers: it must bring its own C++ runtime and
# threads, and need nothing beyond Windows' own DLLs.
set(ONDREL_STATIC_RUNTIME "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT ${ONDREL_STATIC_RUNTIME})
set(CMAKE_SHARED_LINKER_FLAGS_INIT ${ONDREL_STATIC_RUNTIME})
set(CMAKE_MODULE_LINKER_FLAGS_INIT ${ONDREL_STATIC_RUNTIME})
