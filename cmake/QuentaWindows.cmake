# Windows (MinGW-w64) build: the C++ runtime DLLs ship beside the programs, and GoogleTest is built
# for the target from the sources Debian's libgtest-dev installs.

# windows.h without its min/max macros and the rarely used parts of the API; MinGW-w64's own C99
# printf family, since msvcrt's knows neither %zu nor %lld.
# M_PI and friends as on Linux.
enable_language(RC) # resource scripts, compiled by windres
add_compile_definitions(NOMINMAX WIN32_LEAN_AND_MEAN __USE_MINGW_ANSI_STDIO=1 _USE_MATH_DEFINES)

# stb is header-only: Debian's Linux copy serves the cross build as well (its folder holds nothing else).
find_path(QUENTA_STB_INCLUDE_DIR stb_image.h PATHS /usr/include/stb NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
if(NOT QUENTA_STB_INCLUDE_DIR)
  message(FATAL_ERROR "stb headers not found in /usr/include/stb; install libstb-dev")
endif()

# tinyobjloader is header-only too, but sits in /usr/include itself: the build reaches it through a
# forwarding header, so that no Linux system header can shadow MinGW-w64's.
find_file(QUENTA_TINYOBJ_HEADER tiny_obj_loader.h PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
if(NOT QUENTA_TINYOBJ_HEADER)
  message(FATAL_ERROR "tiny_obj_loader.h not found in /usr/include; install libtinyobjloader-dev")
endif()
set(QUENTA_TINYOBJ_INCLUDE_DIR ${PROJECT_BINARY_DIR}/thirdparty/tinyobjloader)
file(CONFIGURE OUTPUT ${QUENTA_TINYOBJ_INCLUDE_DIR}/tiny_obj_loader.h
  CONTENT "#include \"${QUENTA_TINYOBJ_HEADER}\"\n")

# libstdc++, libgcc and winpthread as DLLs, copied next to the programs in the build tree and
# installed with them, so that every DLL of ours shares one runtime and the install runs as unpacked.
set(QUENTA_WINDOWS_RUNTIME "")
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
    message(FATAL_ERROR "The compiler does not ship ${dll}; install g++-mingw-w64-x86-64-posix")
  endif()
  get_filename_component(path ${path} REALPATH)
  file(COPY ${path} DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
  list(APPEND QUENTA_WINDOWS_RUNTIME ${path})
endforeach()
install(FILES ${QUENTA_WINDOWS_RUNTIME} DESTINATION ${CMAKE_INSTALL_BINDIR})

# quenta_add_googletest() builds GTest::gtest, GTest::gmock and GTest::gtest_main for the target
# (GoogleTest names its targets so itself).
function(quenta_add_googletest)
  set(QUENTA_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources to build for Windows")
  if(NOT EXISTS ${QUENTA_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "No GoogleTest sources in ${QUENTA_GOOGLETEST_SOURCE}; install libgtest-dev")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_SHARED_LIBS OFF)
  add_subdirectory(${QUENTA_GOOGLETEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  foreach(lib gtest gtest_main gmock gmock_main)
    target_compile_options(${lib} PRIVATE -w)
  endforeach()
endfunction()
