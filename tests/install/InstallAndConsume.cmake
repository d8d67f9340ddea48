# cmake -P script behind the Install.ConsumersBuildAndRun test; the variables come from tests/install/CMakeLists.txt.

include(${CMAKE_CURRENT_LIST_DIR}/InstallSteps.cmake)

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

Step_Run("cmake --install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# Every header that the installed umbrella header includes must be installed too.
set(include_dir ${prefix}/include/Quenta3D)
Umbrella_CheckInstalled(${include_dir})

# The pkg-config file must be found in the prefix and point into it.
Step_Run("pkg-config" ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${prefix}/${LIBDIR}/pkgconfig
  ${PKG_CONFIG} --cflags --libs quenta3d)
string(STRIP "${STEP_OUTPUT}" pc_flags)
if(NOT pc_flags MATCHES "-lQuenta3D" OR NOT pc_flags MATCHES "-I[^ ]*include/Quenta3D")
  message(FATAL_ERROR "pkg-config gave '${pc_flags}'")
endif()

# find_package(Quenta3D CONFIG) and the exported targets.
Step_Run("configuring the consumer" ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}/build -G ${GENERATOR}
  -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DCMAKE_CXX_COMPILER=${CXX}
  "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}")
Step_Run("building the consumer" ${CMAKE_COMMAND} --build ${WORK_DIR}/build)
execute_process(COMMAND ${WORK_DIR}/build/consumer WORKING_DIRECTORY ${WORK_DIR}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0 OR NOT out MATCHES "consumer ok")
  message(FATAL_ERROR "the consumer built with find_package failed (${result}):\n${out}\n${err}")
endif()

# The pkg-config flags alone must compile, link and run the same program.
separate_arguments(pc_flags UNIX_COMMAND "${pc_flags}")
separate_arguments(cxx_flags UNIX_COMMAND "${CXX_FLAGS} ${LINKER_FLAGS}")
Step_Run("compiling with the pkg-config flags" ${CXX} -std=c++17 ${cxx_flags} ${CONSUMER_DIR}/main.cpp
  ${pc_flags} -Wl,-rpath,${prefix}/${LIBDIR} -o ${WORK_DIR}/consumer-pc)
file(REMOVE ${WORK_DIR}/consumer_log.txt)
execute_process(COMMAND ${WORK_DIR}/consumer-pc WORKING_DIRECTORY ${WORK_DIR}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0 OR NOT out MATCHES "consumer ok")
  message(FATAL_ERROR "the consumer built with pkg-config failed (${result}):\n${out}\n${err}")
endif()
message(STATUS "installed to ${prefix}; find_package and pkg-config consumers run")
