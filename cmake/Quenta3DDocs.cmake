# The API reference: `cmake --build --preset default --target docs` runs Doxygen over the public
# headers into <build>/docs/html. Not built by default and not part of the tests.
find_package(Doxygen)
if(NOT DOXYGEN_FOUND)
  add_custom_target(docs
    COMMAND ${CMAKE_COMMAND} -E echo "docs: Doxygen is not installed (Debian package doxygen, see scripts/bootstrap)"
    COMMAND ${CMAKE_COMMAND} -E false)
  return()
endif()

quenta_public_headers(api_headers)
list(TRANSFORM api_headers PREPEND ${PROJECT_SOURCE_DIR}/)
set(DOXYGEN_PROJECT_NAME Quenta3D)
set(DOXYGEN_PROJECT_NUMBER ${PROJECT_VERSION})
set(DOXYGEN_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/docs)
set(DOXYGEN_GENERATE_LATEX NO)
set(DOXYGEN_EXTRACT_ALL YES)
set(DOXYGEN_SORT_MEMBER_DOCS NO)
set(DOXYGEN_JAVADOC_AUTOBRIEF YES)
set(DOXYGEN_FULL_PATH_NAMES YES)
set(DOXYGEN_STRIP_FROM_PATH ${PROJECT_SOURCE_DIR}/engine ${PROJECT_SOURCE_DIR}/platform ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/docs/api)
set(DOXYGEN_STRIP_FROM_INC_PATH ${PROJECT_SOURCE_DIR}/engine ${PROJECT_SOURCE_DIR}/platform ${PROJECT_SOURCE_DIR})
set(DOXYGEN_FILTER_PATTERNS "*.h=awk -f ${PROJECT_SOURCE_DIR}/docs/api/comments.awk")
set(DOXYGEN_USE_MDFILE_AS_MAINPAGE ${PROJECT_SOURCE_DIR}/docs/api/MainPage.md)
set(DOXYGEN_WARN_LOGFILE ${PROJECT_BINARY_DIR}/docs/warnings.txt)
set(DOXYGEN_QUIET YES)
doxygen_add_docs(docs ${api_headers} ${PROJECT_SOURCE_DIR}/docs/api/MainPage.md
  COMMENT "Doxygen: the API reference from the public headers")
