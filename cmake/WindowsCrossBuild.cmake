# The Windows build is cross-compiled on Linux (cmake/MingwToolchain.cmake). The programs that write
# the build's own files during the build run on the build machine, so they come from a Linux build of
# this project and from Debian's JUCE: the Windows build makes only what ships.

set(ONDREL_HOST_BUILD_DIR "" CACHE PATH "A Linux build of this project, whose build-time programs the Windows build runs")
if(NOT EXISTS "${ONDREL_HOST_BUILD_DIR}/CMakeCache.txt")
    message(FATAL_ERROR "ONDREL_HOST_BUILD_DIR must name a Linux build of this project (`make build`)")
endif()
# JUCE puts its programs in a folder named after the configuration.
load_cache(${ONDREL_HOST_BUILD_DIR} READ_WITH_PREFIX ONDREL_HOST_ CMAKE_BUILD_TYPE)

# Imported before JUCE's package is found, which then leaves it alone rather than building it for Windows.
add_executable(juce::juceaide IMPORTED)
set_target_properties(juce::juceaide PROPERTIES IMPORTED_LOCATION /usr/lib/x86_64-linux-gnu/juce/juceaide)
# The toolchain looks for packages in the Windows prefixes only; JUCE's CMake code is the host's.
set(JUCE_DIR /usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 CACHE PATH "Debian's JUCE")

# pkg-config reads the Windows libraries' files only, never the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} "${ONDREL_MINGW_PREFIX}/lib/pkgconfig:/usr/${ONDREL_MINGW_HOST}/lib/pkgconfig")

# MinGW's folders hold import libraries for DLLs beside the static libraries; only the static ones
# may link. (Set here: CMake's Windows platform files set it after the toolchain file.)
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)

# One object file of JUCE's modules holds more sections than the PE format's default limit.
add_compile_options(-Wa,-mbig-obj)

# A build-time program of the Linux build, by the same target name, at its path below the Linux build.
function(ondrel_import_host_program name path)
    add_executable(${name} IMPORTED GLOBAL)
    set_target_properties(${name} PROPERTIES IMPORTED_LOCATION "${ONDREL_HOST_BUILD_DIR}/${path}")
endfunction()
