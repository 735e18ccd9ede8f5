# Cross-building for 64-bit Windows with Debian's mingw-w64 (posix threads,
# so std::thread and its kin work), every library linked statically so the
# .exe runs alone. KELDOR_WINDOWS_DEPS is the prefix holding the Windows
# builds of liblzo2, zlib, libpng and GoogleTest (see check.sh beside this file).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)

if(NOT KELDOR_WINDOWS_DEPS AND DEFINED ENV{KELDOR_WINDOWS_DEPS})
  set(KELDOR_WINDOWS_DEPS "$ENV{KELDOR_WINDOWS_DEPS}")
endif()
if(NOT KELDOR_WINDOWS_DEPS)
  message(FATAL_ERROR "Set KELDOR_WINDOWS_DEPS to the prefix of the Windows libraries")
endif()
set(KELDOR_WINDOWS_DEPS "${KELDOR_WINDOWS_DEPS}" CACHE PATH "Prefix of the Windows builds of the libraries")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KELDOR_WINDOWS_DEPS)

# Libraries, headers and packages only from the Windows side; programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${triple} "${KELDOR_WINDOWS_DEPS}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config sees only the Windows libraries, with what a static link needs.
set(ENV{PKG_CONFIG_LIBDIR} "${KELDOR_WINDOWS_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(PKG_CONFIG_ARGN --static)

# Header-only libraries (CLI11) are found in the prefix's include folder.
set(CMAKE_C_STANDARD_INCLUDE_DIRECTORIES "${KELDOR_WINDOWS_DEPS}/include")
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES "${KELDOR_WINDOWS_DEPS}/include")

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Programs the build makes and runs (the sample game's writer) run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine-run.sh")
