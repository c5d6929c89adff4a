# Fails unless libvonaro.so exports exactly its JNI entry points: JNI_OnLoad and the native
# symbols that docs/host-interface.md lists, nothing of the game, the engine or the libraries
# linked into it.
#   cmake -DNM=nm -DLIBRARY=libvonaro.so -DINTERFACE_DOC=docs/host-interface.md -P JniExports.cmake
execute_process(COMMAND ${NM} -D --defined-only --format=posix ${LIBRARY}
                OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} cannot read ${LIBRARY}")
endif()
string(REGEX MATCHALL "(^|\n)[^ \n]+" exported "${listing}")
list(TRANSFORM exported STRIP)
list(SORT exported)

file(READ ${INTERFACE_DOC} doc)
string(REGEX MATCHALL "`Java_[A-Za-z0-9_]+`" documented "${doc}")
list(TRANSFORM documented REPLACE "`" "")
list(APPEND documented JNI_OnLoad)
list(REMOVE_DUPLICATES documented)
list(SORT documented)
list(LENGTH documented documented_count)
if(documented_count LESS 2)
  message(FATAL_ERROR "${INTERFACE_DOC} names no native symbol")
endif()

if(NOT exported STREQUAL documented)
  set(extra ${exported})
  list(REMOVE_ITEM extra ${documented})
  set(missing ${documented})
  list(REMOVE_ITEM missing ${exported})
  list(LENGTH extra extra_count)
  list(SUBLIST extra 0 20 extra_shown)
  message(FATAL_ERROR "${LIBRARY} exports other symbols than its entry points.\n"
                      "  missing: ${missing}\n  ${extra_count} not entry points, among them: ${extra_shown}")
endif()
message(STATUS "${LIBRARY} exports its ${documented_count} entry points and nothing else")
