# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (package g++-mingw-w64-x86-64).
# The -posix compilers have the C++ threading library; the default ones do not.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KDS_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KDS_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KDS_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${KDS_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KDS_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest runs the Windows test programs under Wine.
if(EXISTS /usr/lib/wine/wine64)
  set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
endif()
