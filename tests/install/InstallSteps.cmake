# Steps both install scripts share (InstallAndConsume.cmake, InstallWindows.cmake).

# Step_Run(<what> <command...>): runs the command, fails the test with its output unless it exits 0;
# leaves its standard output in STEP_OUTPUT.
function(Step_Run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${result}):\n${out}\n${err}")
  endif()
  set(STEP_OUTPUT "${out}" PARENT_SCOPE)
endfunction()

# Umbrella_CheckInstalled(<include-dir>): every header the installed umbrella header includes must be
# installed too.
function(Umbrella_CheckInstalled include_dir)
  file(STRINGS ${include_dir}/Quenta3D.h includes REGEX "^#include \"")
  if(NOT includes)
    message(FATAL_ERROR "the installed Quenta3D.h includes nothing")
  endif()
  foreach(line ${includes})
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${line}")
    if(NOT EXISTS ${include_dir}/${header})
      message(FATAL_ERROR "Quenta3D.h includes ${header}, which is not installed")
    endif()
  endforeach()
endfunction()
