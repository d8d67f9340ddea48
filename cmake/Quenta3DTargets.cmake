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
  if(WIN32)
    set_target_properties(${target} PROPERTIES PREFIX "") # Quenta3D.dll, Renderer.dll ...
  endif()
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/engine>
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/platform>
    $<BUILD_INTERFACE:${PROJECT_BINARY_DIR}/include>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/Quenta3D>)
  set(QUENTA_INSTALL_TARGETS ${QUENTA_INSTALL_TARGETS} ${target} CACHE INTERNAL "")
endfunction()

# quenta_public_headers(<out-var> [UMBRELLA])
# Every public header of the platform layer and the engine, relative to its root (engine/ or
# platform/), platform first, sorted. Headers named *Internal.h and the gl/ folders are private.
# With UMBRELLA, also leaves out detail/ folders, whose headers are included by others.
function(quenta_public_headers out)
  cmake_parse_arguments(ARG "UMBRELLA" "" "" ${ARGN})
  set(result "")
  foreach(root platform engine)
    file(GLOB_RECURSE headers RELATIVE ${PROJECT_SOURCE_DIR}/${root} CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${root}/*.h)
    list(SORT headers)
    foreach(h ${headers})
      if(h MATCHES "Internal\\.h$" OR h MATCHES "(^|/)gl/" OR (ARG_UMBRELLA AND h MATCHES "(^|/)detail/"))
        continue()
      endif()
      list(APPEND result ${root}/${h})
    endforeach()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# quenta_install_headers(<folder-name>) names the current folder's headers public. They install
# to include/Quenta3D/<folder-name>/ together with every other public header (Quenta3DInstall.cmake
# installs them all from quenta_public_headers, so the installed umbrella header never misses one);
# here the name is only checked against the folder it stands in.
function(quenta_install_headers name)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT rel MATCHES "^(engine|platform)/${name}$")
    message(FATAL_ERROR "quenta_install_headers(${name}) in ${rel}: headers install by their folder, engine/<name> or platform/<name>")
  endif()
endfunction()

# quenta_add_subdirectories([ORDER <names...>] [ONLY]) adds the named children of the current folder
# first, in that order, then (without ONLY) every other child that holds a CMakeLists.txt, alphabetically.
function(quenta_add_subdirectories)
  cmake_parse_arguments(ARG "ONLY" "" "ORDER" ${ARGN})
  set(done "")
  foreach(name ${ARG_ORDER})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/CMakeLists.txt)
      add_subdirectory(${name})
    endif()
    list(APPEND done ${name})
  endforeach()
  if(ARG_ONLY)
    return()
  endif()
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(name ${children})
    if(NOT name IN_LIST done AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/CMakeLists.txt)
      add_subdirectory(${name})
    endif()
  endforeach()
endfunction()
