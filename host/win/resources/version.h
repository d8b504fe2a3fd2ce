// The program's version as the Windows resources give it: major.minor.patch.build and the text form.
#pragma once

#define KDS_VERSION_MAJOR 0
#define KDS_VERSION_MINOR 1
#define KDS_VERSION_PATCH 0
#define KDS_VERSION_BUILD 17
#define KDS_VERSION_TEXT "0.1.0+17"
