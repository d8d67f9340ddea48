# cmake -P script behind Tutorials.BuildAndRun; the variables come from tests/tutorials/CMakeLists.txt.
# Writes each run's last frame to WORK_DIR/shots/<shot>.png for TutorialScreenshotTest.

function(Step_Run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${result}):\n${out}\n${err}")
  endif()
endfunction()

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/shots ${WORK_DIR}/run)
Step_Run("cmake --install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
Step_Run("configuring the tutorials" ${CMAKE_COMMAND} -S ${PROJECT_DIR} -B ${WORK_DIR}/build -G ${GENERATOR}
  -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DCMAKE_CXX_COMPILER=${CXX}
  "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}")
Step_Run("building the tutorials" ${CMAKE_COMMAND} --build ${WORK_DIR}/build --parallel 4)

# Tutorial 07's content, made as its README says with the installed tools, in the folder it runs in.
Step_Run("drawing the height map" ${HEIGHTMAP_PNG} ${WORK_DIR}/run/valley.png)
Step_Run("Quenta3DZoneGen" ${prefix}/bin/Quenta3DZoneGen --heightmap ${WORK_DIR}/run/valley.png
  --out ${WORK_DIR}/run/my-zone --height-scale 40 --demo-data ${prefix}/bin)
execute_process(COMMAND ${prefix}/bin/Quenta3DModelConv ${MODEL_SOURCE} --out my-model/box.q3m --scale 4
  WORKING_DIRECTORY ${WORK_DIR}/run RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Quenta3DModelConv failed (${result}):\n${out}\n${err}")
endif()

# <tutorial folder>|<screenshot name>|<arguments>; every run is off-screen with a manual clock.
set(runs
  "01-hello-engine|01-hello|--frames 3"
  "02-walk-on-a-zone|02-start|--frames 2"
  "02-walk-on-a-zone|02-walked|--frames 60 --hold UP"
  "03-sky-at-an-hour|03-noon|--frames 3 12"
  "03-sky-at-an-hour|03-dusk|--frames 3 19"
  "03-sky-at-an-hour|03-night|--frames 3 23"
  "04-gui-slider-and-check-box|04-shown|--frames 3"
  "04-gui-slider-and-check-box|04-hidden|--frames 3 20 off"
  "05-animated-model|05-first|--frames 2"
  "05-animated-model|05-later|--frames 12"
  "06-indoor-world-with-collision|06-start|--frames 2"
  "06-indoor-world-with-collision|06-walked|--frames 150 --hold UP"
  "07-your-own-content|07-with-model|--frames 3 --data my-zone my-model/box.q3m"
  "07-your-own-content|07-terrain-only|--frames 3 --data my-zone")
set(environment --unset=DISPLAY --unset=WAYLAND_DISPLAY ${RUN_ENV})
foreach(run ${runs})
  string(REPLACE "|" ";" fields "${run}")
  list(GET fields 0 folder)
  list(GET fields 1 shot)
  list(GET fields 2 arguments)
  separate_arguments(arguments UNIX_COMMAND "${arguments}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${environment}
      ${WORK_DIR}/build/${folder}/${folder} --screenshot ${WORK_DIR}/shots/${shot}.png ${arguments}
    WORKING_DIRECTORY ${WORK_DIR}/run RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0 OR NOT EXISTS ${WORK_DIR}/shots/${shot}.png)
    set(log "")
    if(EXISTS ${WORK_DIR}/run/Tutorial_Log.txt)
      file(READ ${WORK_DIR}/run/Tutorial_Log.txt log)
    endif()
    message(FATAL_ERROR "${folder} ${arguments} failed (${result}):\n${out}\n${err}\n${log}")
  endif()
endforeach()
message(STATUS "tutorials built on ${prefix} and run; screenshots in ${WORK_DIR}/shots")
