# cmake -P script behind the Install.WindowsFolder and Install.WindowsZip tests; the variables come
# from tests/install/CMakeLists.txt. PART Folder: cmake --install, then the folder's DLLs, headers,
# package config and programs. PART Zip: the CPack ZIP unpacks into the tree cmake --install makes.
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/InstallSteps.cmake)

string(REPLACE "|" ";" emulator "${EMULATOR}")
string(REPLACE "|" ";" engine_dlls "${ENGINE_DLLS}")
set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
Step_Run("cmake --install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

if(PART STREQUAL "Zip")
  Step_Run("cpack" ${CPACK} --config ${BUILD_DIR}/CPackConfig.cmake -G ZIP -B ${WORK_DIR}/package)
  file(GLOB zips ${WORK_DIR}/package/*.zip)
  list(LENGTH zips count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "cpack made ${count} ZIP files: ${zips}")
  endif()
  file(MAKE_DIRECTORY ${WORK_DIR}/unpacked)
  Step_Run("unpacking ${zips}" ${CMAKE_COMMAND} -E chdir ${WORK_DIR}/unpacked ${CMAKE_COMMAND} -E tar xf ${zips})
  # One top folder named like the ZIP, holding exactly the installed files, byte for byte.
  get_filename_component(top ${zips} NAME_WLE)
  file(GLOB entries RELATIVE ${WORK_DIR}/unpacked ${WORK_DIR}/unpacked/*)
  if(NOT entries STREQUAL top)
    message(FATAL_ERROR "the ZIP unpacks into '${entries}', not one folder ${top}")
  endif()
  file(GLOB_RECURSE installed RELATIVE ${prefix} ${prefix}/*)
  file(GLOB_RECURSE unpacked RELATIVE ${WORK_DIR}/unpacked/${top} ${WORK_DIR}/unpacked/${top}/*)
  list(SORT installed)
  list(SORT unpacked)
  if(NOT installed STREQUAL unpacked)
    set(only_installed ${installed})
    list(REMOVE_ITEM only_installed ${unpacked})
    set(only_unpacked ${unpacked})
    list(REMOVE_ITEM only_unpacked ${installed})
    message(FATAL_ERROR "the ZIP's tree differs from the install: only installed: ${only_installed}; only in the ZIP: ${only_unpacked}")
  endif()
  foreach(f ${installed})
    file(SHA256 ${prefix}/${f} a)
    file(SHA256 ${WORK_DIR}/unpacked/${top}/${f} b)
    if(NOT a STREQUAL b)
      message(FATAL_ERROR "${f} differs between the install and the ZIP")
    endif()
  endforeach()
  list(LENGTH installed count)
  message(STATUS "${zips} unpacks into the ${count} installed files")
  return()
endif()

# The engine's DLLs are in bin/, and every DLL a program or DLL there imports is either beside it
# or the system's (MinGW-w64 has an import library for it): the C++ runtime must ship.
set(bin ${prefix}/bin)
foreach(dll ${engine_dlls})
  if(NOT EXISTS ${bin}/${dll})
    message(FATAL_ERROR "${dll} is not installed in bin/")
  endif()
endforeach()
file(GLOB binaries RELATIVE ${bin} ${bin}/*.dll ${bin}/*.exe)
file(GLOB programs RELATIVE ${bin} ${bin}/*.exe)
if(NOT programs)
  message(FATAL_ERROR "no program is installed in bin/")
endif()
string(TOLOWER "${binaries}" shipped)
foreach(b ${binaries})
  Step_Run("objdump ${b}" ${OBJDUMP} -p ${bin}/${b})
  string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${STEP_OUTPUT}")
  foreach(line ${imports})
    string(REGEX REPLACE "DLL Name: (.+)\\.[dD][lL][lL]$" "\\1" name "${line}")
    string(TOLOWER "${name}" name)
    if(NOT "${name}.dll" IN_LIST shipped AND NOT EXISTS ${SYSROOT_LIB}/lib${name}.a)
      message(FATAL_ERROR "${b} imports ${name}.dll, which is neither in bin/ nor a system DLL")
    endif()
  endforeach()
endforeach()

# The installed umbrella header lists only installed headers, and they compile here with the
# system's windows.h and d3d9.h (the stand-ins would not declare Direct3DCreate9).
set(include_dir ${prefix}/include/Quenta3D)
Umbrella_CheckInstalled(${include_dir})
file(WRITE ${WORK_DIR}/umbrella.cpp "#include <Quenta3D.h>\n#include <Quenta3D.h>\n"
  "IDirect3D9* (WINAPI* create)(UINT) = Direct3DCreate9;\nDWORD (*ticks)() = GetTickCount;\n")
Step_Run("compiling the installed Quenta3D.h" ${CXX} -std=c++17 -Wall -Wextra -Werror -fsyntax-only
  -I${include_dir} ${WORK_DIR}/umbrella.cpp)

# An installed tool runs from bin/ with nothing on the DLL search path but its own folder.
Step_Run("Quenta3DZoneGen.exe --help" ${CMAKE_COMMAND} -E chdir ${WORK_DIR} ${CMAKE_COMMAND} -E env --unset=WINEPATH
  ${emulator} ${bin}/Quenta3DZoneGen.exe --help)
if(NOT STEP_OUTPUT MATCHES "usage: Quenta3DZoneGen")
  message(FATAL_ERROR "Quenta3DZoneGen.exe --help printed:\n${STEP_OUTPUT}")
endif()

# find_package(Quenta3D CONFIG) from a MinGW-w64 project; it runs with bin/ on Wine's PATH.
Step_Run("configuring the consumer" ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}/build -G ${GENERATOR}
  -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${prefix}
  -DCMAKE_BUILD_TYPE=RelWithDebInfo)
Step_Run("building the consumer" ${CMAKE_COMMAND} --build ${WORK_DIR}/build)
string(REPLACE "/" "\\" wine_bin "Z:${bin}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env "WINEPATH=${wine_bin}" ${emulator} ${WORK_DIR}/build/consumer.exe
  WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0 OR NOT out MATCHES "consumer ok")
  message(FATAL_ERROR "the consumer built with find_package failed (${result}):\n${out}\n${err}")
endif()
message(STATUS "installed to ${prefix}; its DLLs are complete, its headers compile, its tool and a find_package consumer run")
