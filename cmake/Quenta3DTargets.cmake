# Helpers that every library folder uses to declare its target and its public headers.

# quenta_add_library(<target> <folder> <sources...>)
# A shared library exported as Quenta3D::<target>. Its headers are those in
# <folder>; they install to include/Quenta3D/<folder-name>/.
set(QUENTA_INSTALL_TARGETS "" CACHE INTERNAL "")
function(quenta_add_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
  add_library(${target} SHARED ${ARG_SOURCES})
  add_library(Quenta3D::${target} ALIAS ${target})
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${target}
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR})
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/engine>
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/platform>
    $<BUILD_INTERFACE:${PROJECT_BINARY_DIR}/include>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/Quenta3D>)
  set(QUENTA_INSTALL_TARGETS ${QUENTA_INSTALL_TARGETS} ${target} CACHE INTERNAL "")
endfunction()

# quenta_install_headers(<folder-name>) installs the headers of the current source folder.
function(quenta_install_headers name)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  install(FILES ${headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/Quenta3D/${name})
endfunction()

# quenta_add_subdirectories([ORDER <names...>]) adds the named children of the current folder
# first, in that order, then every other child that holds a CMakeLists.txt, alphabetically.
function(quenta_add_subdirectories)
  cmake_parse_arguments(ARG "" "" "ORDER" ${ARGN})
  set(done "")
  foreach(name ${ARG_ORDER})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/CMakeLists.txt)
      add_subdirectory(${name})
    endif()
    list(APPEND done ${name})
  endforeach()
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(name ${children})
    if(NOT name IN_LIST done AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/CMakeLists.txt)
      add_subdirectory(${name})
    endif()
  endforeach()
endfunction()
