# Fails when a compile command of the build could give floating-point results that depend on
# the processor: one without -ffp-contract=off as its last contraction option, or one with an
# option that lets the compiler choose or reorder operations per processor.
#   cmake -DCOMPILE_COMMANDS=BUILD/compile_commands.json -P FloatingPointFlags.cmake
if(NOT EXISTS "${COMPILE_COMMANDS}")
  message(FATAL_ERROR "no compile commands at ${COMPILE_COMMANDS}")
endif()
file(STRINGS "${COMPILE_COMMANDS}" commands REGEX "^ *\"command\": ")
list(LENGTH commands count)
if(count EQUAL 0)
  message(FATAL_ERROR "${COMPILE_COMMANDS} holds no compile command")
endif()

set(processor_dependent "-march=native|-mcpu=native|-mfma|-ffast-math|-Ofast|-funsafe-math-optimizations|-fassociative-math|-freciprocal-math")
set(faults "")
foreach(command IN LISTS commands)
  string(REGEX MATCH " -o [^ ]+" output "${command}")
  string(REGEX MATCHALL "-ffp-contract=[a-z]+" contract "${command}")
  list(POP_BACK contract last)
  if(NOT last STREQUAL "-ffp-contract=off")
    string(APPEND faults "\n  without -ffp-contract=off:${output}")
  endif()
  # A later -ffp-contract=off undoes an earlier contraction option; the others stay wrong anywhere.
  string(REGEX REPLACE "-ffp-contract=[a-z]+" "" rest "${command}")
  string(REGEX MATCH "(^| )(${processor_dependent})( |$)" bad "${rest}")
  if(bad)
    string(STRIP "${bad}" bad)
    string(APPEND faults "\n  ${bad}:${output}")
  endif()
endforeach()
if(faults)
  message(FATAL_ERROR "compile commands whose floating point may depend on the processor:${faults}")
endif()
message(STATUS "${count} compile commands keep floating point the same on every processor")
