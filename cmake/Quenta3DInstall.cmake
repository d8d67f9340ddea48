# Install rules: libraries, headers, CMake package config and pkg-config file.
include(CMakePackageConfigHelpers)

install(TARGETS ${QUENTA_INSTALL_TARGETS}
  EXPORT Quenta3DTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_BINARY_DIR}/include/Quenta3D.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/Quenta3D)

install(EXPORT Quenta3DTargets
  NAMESPACE Quenta3D::
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Quenta3D)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/Quenta3DConfig.cmake.in
  ${PROJECT_BINARY_DIR}/Quenta3DConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Quenta3D)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/Quenta3DConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/Quenta3DConfig.cmake ${PROJECT_BINARY_DIR}/Quenta3DConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Quenta3D)

set(QUENTA_PC_LIBS "")
foreach(t ${QUENTA_INSTALL_TARGETS})
  string(APPEND QUENTA_PC_LIBS " -l${t}")
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/cmake/quenta3d.pc.in ${PROJECT_BINARY_DIR}/quenta3d.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/quenta3d.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
