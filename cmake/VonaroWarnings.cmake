# The warning set of the project's own code, set per target. VONARO_WERROR turns every
# warning into an error (scripts/test builds that way). Unused parameters stay allowed: an
# override or a callback often has one it does not need. Test code builds with a milder set
# without the arithmetic conversion warnings: its loops index tables with plain ints and
# compare floats against literal doubles, where a cast would only hide what is checked.
option(VONARO_WERROR "Treat compiler warnings as errors" OFF)

set(VONARO_TESTS_DIR ${CMAKE_SOURCE_DIR}/tests)
set(VONARO_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wshadow -Wconversion -Wsign-conversion
    -Wdouble-promotion -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual)
set(VONARO_TEST_WARNINGS ${VONARO_WARNINGS})
list(REMOVE_ITEM VONARO_TEST_WARNINGS -Wconversion -Wsign-conversion -Wdouble-promotion)
if(VONARO_WERROR)
  list(APPEND VONARO_WARNINGS -Werror)
  list(APPEND VONARO_TEST_WARNINGS -Werror)
endif()

# Gives `target` the warning set (C++ sources only); targets under tests/ get the test set.
function(vonaro_warnings target)
  get_target_property(dir ${target} SOURCE_DIR)
  cmake_path(IS_PREFIX VONARO_TESTS_DIR "${dir}" in_tests)
  if(in_tests)
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${VONARO_TEST_WARNINGS}>)
  else()
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${VONARO_WARNINGS}>)
  endif()
endfunction()

# Gives the warning set to every target built from sources under `dir` and its subfolders.
function(vonaro_warnings_in_tree dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      vonaro_warnings(${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    vonaro_warnings_in_tree(${subdir})
  endforeach()
endfunction()
