# Install rules: libraries, headers, CMake package config and, on Linux, the pkg-config file; on
# Windows the DLLs, programs and C++ runtime DLLs share bin/, and CPack zips the install tree.
include(CMakePackageConfigHelpers)

install(TARGETS ${QUENTA_INSTALL_TARGETS} ${QUENTA_INSTALL_INTERFACES}
  EXPORT Quenta3DTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_BINARY_DIR}/include/Quenta3D.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/Quenta3D)
# Every public header, from the same list as the umbrella header, keeping its folder.
quenta_public_headers(public_headers)
foreach(h ${public_headers})
  quenta_header_name(name ${h})
  get_filename_component(folder ${name} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/${h} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/Quenta3D/${folder})
endforeach()

install(EXPORT Quenta3DTargets
  NAMESPACE Quenta3D::
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Quenta3D)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/Quenta3DConfig.cmake.in
  ${PROJECT_BINARY_DIR}/Quenta3DConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Quenta3D
  PATH_VARS CMAKE_INSTALL_BINDIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/Quenta3DConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/Quenta3DConfig.cmake ${PROJECT_BINARY_DIR}/Quenta3DConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Quenta3D)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_VENDOR "Quenta3D")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Quenta3D for 64-bit Windows: DLLs, tools, headers and CMake package")
  set(CPACK_SYSTEM_NAME win64)
  include(CPack)
  return()
endif()

# The engine first, then the libraries it stands on. The prefix is found from the file's own place,
# so an install moved or made with --prefix stays usable.
set(QUENTA_PC_LIBS "")
foreach(t ${QUENTA_INSTALL_TARGETS})
  get_target_property(file_name ${t} OUTPUT_NAME)
  string(PREPEND QUENTA_PC_LIBS " -l${file_name}")
endforeach()
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(QUENTA_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH up /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
  string(REGEX REPLACE "/$" "" up "${up}")
  set(QUENTA_PC_PREFIX "\${pcfiledir}/${up}")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/quenta3d.pc.in ${PROJECT_BINARY_DIR}/quenta3d.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/quenta3d.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
