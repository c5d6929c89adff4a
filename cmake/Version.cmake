# The project's one version, for every program's --version: the project version, followed by
# the git description ("0.1.0+g49085e6", "+g49085e6-dirty" with uncommitted changes) when
# the source tree is a git checkout. The header is rewritten at every build, but only when
# its text changes, so only a new commit or a change of the tree's cleanness recompiles the
# files that include it.
#
#   vonaro_version      interface target: links in VonaroVersion.h, which defines
#                       vonaro::kVersion (the text after the program's name)
set(VONARO_VERSION_HEADER ${CMAKE_BINARY_DIR}/generated/VonaroVersion.h)
add_custom_target(vonaro_version_header
  BYPRODUCTS ${VONARO_VERSION_HEADER}
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DPROJECT_VERSION=${PROJECT_VERSION}
          -DOUTPUT=${VONARO_VERSION_HEADER} -P ${CMAKE_SOURCE_DIR}/cmake/WriteVersion.cmake
  COMMENT "Describing the version"
  VERBATIM)
add_library(vonaro_version INTERFACE)
target_include_directories(vonaro_version INTERFACE ${CMAKE_BINARY_DIR}/generated)
add_dependencies(vonaro_version vonaro_version_header)
