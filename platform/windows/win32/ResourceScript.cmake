# quenta_add_resource_script(<target> REGISTER <function> SOURCES <files...> [LIBS <targets...>])
# Compiles <target>'s dialogs and bitmaps: the sources holding <function>, which registers them
# (Shim_RegisterDialog, Shim_RegisterBitmap), become a build-time program that writes them as a
# resource script; windres compiles that script into <target>. Include folders of the caller's
# sources come from the calling folder and LIBS.
function(quenta_add_resource_script target)
  cmake_parse_arguments(ARG "" "REGISTER" "SOURCES;LIBS" ${ARGN})
  set(writer ${target}ResourceScript)
  add_executable(${writer} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/ResourceScriptGen.cpp ${ARG_SOURCES})
  target_compile_definitions(${writer} PRIVATE QUENTA_REGISTER_RESOURCES=${ARG_REGISTER})
  target_include_directories(${writer} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${writer} PRIVATE Win32 ${ARG_LIBS})
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/${target}Resources)
  set(script ${folder}/${target}.rc)
  add_custom_command(OUTPUT ${script}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${writer} ${script}
    DEPENDS ${writer}
    COMMENT "Writing the resource script of ${target}")
  target_sources(${target} PRIVATE ${script})
endfunction()
