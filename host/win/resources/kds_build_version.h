// The program's version as the Windows resources give it when the host layer is built on its own;
// the whole program's build generates this header from kit/version/CMakeLists.txt instead.
#pragma once

#define KDS_VERSION_MAJOR 0
#define KDS_VERSION_MINOR 1
#define KDS_VERSION_PATCH 0
#define KDS_VERSION_BUILD 17
#define KDS_VERSION_NUMBER "0.1.0"
#define KDS_VERSION_TEXT "0.1.0+17"
