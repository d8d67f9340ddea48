# Helpers that every library folder uses to declare its target and its public headers.

# quenta_add_library(<target> [OUTPUT <file-name>] SOURCES <sources...>)
# A shared library exported as Quenta3D::<target>, named lib<file-name>.so (default: the target's name).
# Its include path holds only what its links give it and the roots quenta_header_root adds.
set(QUENTA_INSTALL_TARGETS "" CACHE INTERNAL "")
set(QUENTA_INSTALL_INTERFACES "" CACHE INTERNAL "")
function(quenta_add_library target)
  cmake_parse_arguments(ARG "" "OUTPUT" "SOURCES" ${ARGN})
  if(NOT ARG_OUTPUT)
    set(ARG_OUTPUT ${target})
  endif()
  add_library(${target} SHARED ${ARG_SOURCES})
  add_library(Quenta3D::${target} ALIAS ${target})
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${ARG_OUTPUT}
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR})
  if(WIN32)
    set_target_properties(${target} PROPERTIES PREFIX "") # Quenta3D.dll, Renderer.dll ...
  endif()
  target_include_directories(${target} INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/Quenta3D>)
  set(QUENTA_INSTALL_TARGETS ${QUENTA_INSTALL_TARGETS} ${target} CACHE INTERNAL "")
endfunction()

# quenta_add_interface(<target>) declares a header-only target exported as Quenta3D::<target>.
function(quenta_add_interface target)
  add_library(${target} INTERFACE)
  add_library(Quenta3D::${target} ALIAS ${target})
  target_include_directories(${target} INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/Quenta3D>)
  set(QUENTA_INSTALL_INTERFACES ${QUENTA_INSTALL_INTERFACES} ${target} CACHE INTERNAL "")
endfunction()

# quenta_header_root(<target> <INTERFACE|PUBLIC|PRIVATE> <folder> [ALL] [HEADERS <names...>] [AS <path>])
# Lets <target> (and, unless PRIVATE, whoever links it) include the headers of <folder> (a path in
# the source tree such as engine/sky) by their folder's name, "sky/Stars.h", and nothing else of the
# tree. The root is a folder of one-line forwarding headers in the build tree, so a header that is
# not forwarded does not exist for the compiler: a wrong include fails to compile. By default the
# folder's public headers are forwarded (see quenta_public_headers); ALL forwards every header,
# private ones too, for the folder's own sources; HEADERS forwards only the named ones. AS names the
# headers by another path than the folder's name (platform/win32/detail AS win32/detail), in a root
# of their own.
function(quenta_header_root target scope folder)
  cmake_parse_arguments(ARG "ALL" "AS" "HEADERS" ${ARGN})
  get_filename_component(name ${folder} NAME)
  string(TOLOWER ${scope} kind)
  set(root ${PROJECT_BINARY_DIR}/roots/${target}.${kind})
  if(ARG_AS)
    set(name ${ARG_AS})
    string(MAKE_C_IDENTIFIER ${ARG_AS} suffix)
    string(APPEND root .${suffix})
  endif()
  if(ARG_HEADERS)
    set(headers ${ARG_HEADERS})
  else()
    file(GLOB_RECURSE headers RELATIVE ${PROJECT_SOURCE_DIR}/${folder} CONFIGURE_DEPENDS
      ${PROJECT_SOURCE_DIR}/${folder}/*.h)
    if(NOT ARG_ALL)
      set(kept "")
      foreach(h ${headers})
        quenta_header_is_private(private ${folder}/${h})
        if(NOT private)
          list(APPEND kept ${h})
        endif()
      endforeach()
      set(headers ${kept})
    endif()
  endif()
  set(written "")
  foreach(h ${headers})
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${folder}/${h})
      message(FATAL_ERROR "quenta_header_root(${target}): ${folder}/${h} does not exist")
    endif()
    file(CONFIGURE OUTPUT ${root}/${name}/${h}
      CONTENT "#include \"${PROJECT_SOURCE_DIR}/${folder}/${h}\"\n")
    list(APPEND written ${root}/${name}/${h})
  endforeach()
  # A header renamed or made private since the last configure must not stay reachable.
  file(GLOB_RECURSE old ${root}/${name}/*.h)
  foreach(f ${old})
    if(NOT f IN_LIST written)
      file(REMOVE ${f})
    endif()
  endforeach()
  target_include_directories(${target} ${scope} $<BUILD_INTERFACE:${root}>)
endfunction()

# quenta_add_subsystem(<target> <folder> SOURCES <sources...> [PUBLIC <targets...>] [PRIVATE <targets...>])
# One subsystem of the engine as an object library folded into the Quenta3D library. Its sources see
# their own folder whole and, of everything else, the public headers of the targets it links.
function(quenta_add_subsystem target folder)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  add_library(${target} OBJECT ${ARG_SOURCES})
  quenta_header_root(${target} PRIVATE ${folder} ALL)
  quenta_header_root(${target} INTERFACE ${folder})
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  target_link_libraries(Quenta3D PRIVATE ${target})
  target_include_directories(Quenta3D PUBLIC $<BUILD_INTERFACE:$<TARGET_PROPERTY:${target},INTERFACE_INCLUDE_DIRECTORIES>>)
endfunction()

# quenta_private_headers(<names...>) keeps the named headers of the current folder to the folder's
# own target (and to targets given them by name with quenta_header_root HEADERS): not installed,
# not in the umbrella header. Headers named *Internal.h and gl/ and sdl/ folders are private anyway.
function(quenta_private_headers)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(h ${ARGN})
    set_property(GLOBAL APPEND PROPERTY QUENTA_PRIVATE_HEADERS ${rel}/${h})
  endforeach()
endfunction()

# quenta_detail_headers(<names...>) installs the named headers of the current folder for the public
# headers that include them, but leaves them out of the umbrella header: a user does not call them.
function(quenta_detail_headers)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(h ${ARGN})
    set_property(GLOBAL APPEND PROPERTY QUENTA_DETAIL_HEADERS ${rel}/${h})
  endforeach()
endfunction()

# quenta_header_is_private(<out-var> <path>) for a header's path in the source tree.
function(quenta_header_is_private out path)
  get_property(listed GLOBAL PROPERTY QUENTA_PRIVATE_HEADERS)
  if(path MATCHES "Internal\\.h$" OR path MATCHES "/(gl|sdl)/" OR path IN_LIST listed)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# quenta_public_headers(<out-var> [UMBRELLA])
# Every public header of the folders this build installs (quenta_install_headers): the core's, the
# platform layer's, the engine's, in that order, each part sorted by the header's name; as paths in
# the source tree (core/…, platform/…, engine/…), private headers left out (see
# quenta_header_is_private). With UMBRELLA, also leaves out detail headers (quenta_detail_headers and
# detail/ folders), which public headers include for themselves. quenta_header_name gives the name a
# header is included and installed by.
function(quenta_public_headers out)
  cmake_parse_arguments(ARG "UMBRELLA" "" "" ${ARGN})
  get_property(folders GLOBAL PROPERTY QUENTA_HEADER_FOLDERS)
  get_property(detail GLOBAL PROPERTY QUENTA_DETAIL_HEADERS)
  set(result "")
  foreach(root core platform engine)
    set(pairs "")
    foreach(folder ${folders})
      if(NOT folder MATCHES "^${root}(/|$)")
        continue()
      endif()
      file(GLOB_RECURSE headers RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.h)
      foreach(h ${headers})
        quenta_header_is_private(private ${h})
        quenta_header_name(name ${h})
        if(private OR (ARG_UMBRELLA AND (name MATCHES "(^|/)detail/" OR h IN_LIST detail)))
          continue()
        endif()
        list(APPEND pairs "${name}|${h}")
      endforeach()
    endforeach()
    list(SORT pairs)
    list(REMOVE_DUPLICATES pairs)
    foreach(pair ${pairs})
      string(REGEX REPLACE "^[^|]*[|]" "" h "${pair}")
      list(APPEND result ${h})
    endforeach()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# quenta_header_name(<out-var> <path>): the name a public header is included and installed by, from
# its path in the source tree: engine/sky/Stars.h is sky/Stars.h, core/Types.h stays core/Types.h,
# and the Windows backend's platform/windows/win32/Win32.h is win32/Win32.h like its stand-in.
function(quenta_header_name out path)
  string(REGEX REPLACE "^(engine/|platform/(windows/)?)" "" name ${path})
  set(${out} ${name} PARENT_SCOPE)
endfunction()

# quenta_install_headers(<name> [FOLDER <folder>]) names the headers of the current folder (or of
# <folder>, relative to it) public. This build installs them to include/Quenta3D/<name>/ and lists
# them in the umbrella header (Quenta3DInstall.cmake and the engine install every public header from
# quenta_public_headers, so the installed umbrella header never misses one, and a folder not built
# for this platform is in neither); <name> is checked against the folder's header names.
function(quenta_install_headers name)
  cmake_parse_arguments(ARG "" "FOLDER" "" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARG_FOLDER)
    get_filename_component(dir ${ARG_FOLDER} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
  quenta_header_name(installed ${rel})
  if(NOT installed STREQUAL name AND NOT installed MATCHES "^${name}/")
    message(FATAL_ERROR "quenta_install_headers(${name}) for ${rel}: headers install by their folder, engine/<name>, platform/<name> or platform/windows/<name>")
  endif()
  set_property(GLOBAL APPEND PROPERTY QUENTA_HEADER_FOLDERS ${rel})
endfunction()

# quenta_add_subdirectories([ORDER <names...>] [ONLY]) adds the named children of the current folder
# first, in that order (each must exist), then, without ONLY, every other child that holds a
# CMakeLists.txt, alphabetically.
function(quenta_add_subdirectories)
  cmake_parse_arguments(ARG "ONLY" "" "ORDER" ${ARGN})
  set(done "")
  foreach(name ${ARG_ORDER})
    add_subdirectory(${name})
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
