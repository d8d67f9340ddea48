# Windows (MinGW-w64) build: the C++ runtime DLLs ship beside the programs, and GoogleTest is built
# for the target from the sources Debian's libgtest-dev installs.

# windows.h without its min/max macros and the rarely used parts of the API.
add_compile_definitions(NOMINMAX WIN32_LEAN_AND_MEAN)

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
