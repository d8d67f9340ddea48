# tutorial_add(<name> <sources...>): one tutorial program on the installed Quenta3D package.
set(TUTORIAL_COMMON ${CMAKE_CURRENT_LIST_DIR})
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
if(NOT TARGET Quenta3D::Quenta3D)
  find_package(Quenta3D CONFIG REQUIRED)
endif()

function(tutorial_add name)
  add_executable(${name} ${ARGN} ${TUTORIAL_COMMON}/Tutorial.cpp)
  target_include_directories(${name} PRIVATE ${TUTORIAL_COMMON})
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  # The demo data the package installs (fonts, zone, sky, indoor world); --data DIR overrides it.
  target_compile_definitions(${name} PRIVATE TUTORIAL_DATA="${Quenta3D_DATA_DIR}/")
  target_link_libraries(${name} PRIVATE Quenta3D::Quenta3D)
endfunction()
