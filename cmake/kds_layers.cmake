# The project's layers. Each folder of app/ and kit/ is one static library; its headers are seen only
# by the targets that link it, so an include that points up or sideways fails to compile. Headers are
# included by their path from the project root ("app/kitchen/rules.h"). A target's include root is a
# folder in the build tree holding links to exactly the headers of its own sources.

# kds_layer(<target> [QML_URI <uri>] [QML_FILES <files in qml/...>] [QML_DEPENDS <uris...>]
#           SOURCES <files...> [DEPENDS <targets...>] [PRIVATE_DEPENDS <targets...>])
function(kds_layer target)
  cmake_parse_arguments(L "" "QML_URI" "SOURCES;QML_FILES;QML_DEPENDS;DEPENDS;PRIVATE_DEPENDS" ${ARGN})
  if(L_QML_URI)
    qt_add_library(${target} STATIC)
    set(qml_paths)
    foreach(file ${L_QML_FILES})
      get_filename_component(name ${file} NAME)
      set_source_files_properties(${file} PROPERTIES QT_RESOURCE_ALIAS ${name})
      list(APPEND qml_paths ${file})
    endforeach()
    string(REPLACE "." "/" uri_path ${L_QML_URI})
    qt_add_qml_module(${target}
      URI ${L_QML_URI}
      VERSION 1.0
      NO_PLUGIN
      OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml/${uri_path}
      DEPENDENCIES QtQuick ${L_QML_DEPENDS}
      QML_FILES ${qml_paths}
      SOURCES ${L_SOURCES})
  else()
    add_library(${target} STATIC ${L_SOURCES})
  endif()
  kds_warnings(${target})

  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(root ${CMAKE_BINARY_DIR}/layers/${target})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root}/${folder})
  foreach(file ${L_SOURCES})
    if(file MATCHES "\\.h$")
      get_filename_component(name ${file} NAME)
      file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${file} ${root}/${folder}/${name} SYMBOLIC COPY_ON_ERROR)
    endif()
  endforeach()
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${root}>)
  target_link_libraries(${target} PUBLIC ${L_DEPENDS} PRIVATE ${L_PRIVATE_DEPENDS})
  set_property(GLOBAL APPEND PROPERTY KDS_LAYERS ${target})
endfunction()
