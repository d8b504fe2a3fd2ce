# The Windows host layer: plain Win32 code with no Qt in it, shared by the cross-compiled build
# that tests it under Wine (host/win/CMakeLists.txt) and by the Windows Qt build (host/).
# Needs kds_warnings() defined by the including project.
set(KDS_WIN_DIR ${CMAKE_CURRENT_LIST_DIR})

add_library(kds_winlayer STATIC
  ${KDS_WIN_DIR}/command_line.h ${KDS_WIN_DIR}/command_line.cpp
  ${KDS_WIN_DIR}/window_metrics.h ${KDS_WIN_DIR}/window_metrics.cpp
  ${KDS_WIN_DIR}/window_rules.h ${KDS_WIN_DIR}/window_rules.cpp
  ${KDS_WIN_DIR}/title_bar.h ${KDS_WIN_DIR}/title_bar.cpp
  ${KDS_WIN_DIR}/host_startup.h ${KDS_WIN_DIR}/host_startup.cpp
  ${KDS_WIN_DIR}/crash_restart.h ${KDS_WIN_DIR}/crash_restart.cpp
  ${KDS_WIN_DIR}/host_window_text.h
  ${KDS_WIN_DIR}/win32_window.h ${KDS_WIN_DIR}/win32_window.cpp
  ${KDS_WIN_DIR}/secure_file_store.h ${KDS_WIN_DIR}/secure_file_store.cpp)
kds_warnings(kds_winlayer)
# Includes are written "win/...".
target_include_directories(kds_winlayer PUBLIC ${KDS_WIN_DIR}/..)
target_compile_definitions(kds_winlayer PUBLIC
  UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00 WINVER=0x0A00)
target_link_libraries(kds_winlayer PUBLIC dwmapi shcore crypt32 ole32 shell32 advapi32 user32)

# The executable's resources (version, icon group 101, manifest). An object library, so the
# resource compiler never sees the C++ warning flags of the targets that use it.
add_library(kds_winresources OBJECT ${KDS_WIN_DIR}/resources/vemba_kds.rc)
if(MSVC)
  # The MSVC linker embeds the manifest itself; the executable lists vemba_kds.manifest as a source.
  set(KDS_WIN_MANIFEST ${KDS_WIN_DIR}/resources/vemba_kds.manifest)
else()
  target_sources(kds_winresources PRIVATE ${KDS_WIN_DIR}/resources/manifest.rc)
  set(KDS_WIN_MANIFEST "")
endif()
# The whole program's build gives the version it was configured with (kit/version); the host layer
# built on its own takes the one in resources/.
if(KDS_VERSION_HEADER_DIR)
  set(kds_version_header ${KDS_VERSION_HEADER_DIR}/kds_build_version.h)
  target_include_directories(kds_winresources BEFORE PRIVATE ${KDS_VERSION_HEADER_DIR})
else()
  set(kds_version_header ${KDS_WIN_DIR}/resources/kds_build_version.h)
endif()
target_include_directories(kds_winresources PRIVATE ${KDS_WIN_DIR}/resources)
set_property(SOURCE ${KDS_WIN_DIR}/resources/vemba_kds.rc ${KDS_WIN_DIR}/resources/manifest.rc
  APPEND PROPERTY OBJECT_DEPENDS
  ${KDS_WIN_DIR}/resources/vemba_kds.ico ${KDS_WIN_DIR}/resources/vemba_kds.manifest
  ${kds_version_header})
