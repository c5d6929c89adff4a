# What the install adds to the programs (cmake/Install.cmake installs it): a manual page for
# each program, made from its --help and --version by help2man, and the application icon at
# the smaller sizes desktops ask for, scaled from the 256 one by vonaro-icon.
#
#   VONARO_MAN_DIR    man/man1 of the build: vonaro.1, vonaro-headless.1, vonaro-server.1
#   VONARO_ICON_DIR   icons of the build: NxN/apps/vonaro.png for each of VONARO_ICON_SIDES
# Both run the programs of the build, so a cross build (whose programs do not run here) has
# neither.
if(CMAKE_CROSSCOMPILING)
  message(STATUS "Manual pages and icon sizes left out: the programs of a cross build do not run here")
  return()
endif()

set(VONARO_ICON_SIDES 48 64 128)
set(VONARO_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(icon_files)
foreach(side IN LISTS VONARO_ICON_SIDES)
  set(icon ${VONARO_ICON_DIR}/${side}x${side}/apps/vonaro.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VONARO_ICON_DIR}/${side}x${side}/apps
    COMMAND vonaro-icon ${VONARO_RESOURCES_DIR}/icon.png ${side} ${icon}
    DEPENDS vonaro-icon ${VONARO_RESOURCES_DIR}/icon.png
    COMMENT "Scaling the icon to ${side} x ${side}"
    VERBATIM)
  list(APPEND icon_files ${icon})
endforeach()
add_custom_target(vonaro_icons ALL DEPENDS ${icon_files})

# The pages describe an installed program: the defaults that name the builder's folders are
# shown as an installed game has them (~ for the home folder, PREFIX for the install prefix).
set(VONARO_MAN_DIR ${CMAKE_BINARY_DIR}/man/man1)
find_program(VONARO_HELP2MAN help2man)
if(VONARO_HELP2MAN)
  set(man_pages)
  foreach(entry "vonaro|play the rhythm game Vonaro in a window"
                "vonaro-headless|run the rhythm game Vonaro without a window"
                "vonaro-server|the game server of the rhythm game Vonaro")
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 program)
    list(GET entry 1 summary)
    if(NOT TARGET ${program})
      continue()
    endif()
    set(page ${VONARO_MAN_DIR}/${program}.1)
    add_custom_command(OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${VONARO_MAN_DIR}
      COMMAND ${CMAKE_COMMAND} -E env --unset=XDG_CACHE_HOME --unset=XDG_DATA_HOME --unset=VONARO_VERBOSE "HOME=~"
              VONARO_RESOURCES=PREFIX/share/vonaro/ SDL_AUDIODRIVER=dummy
              ${VONARO_HELP2MAN} --no-info --section=1 --name=${summary} --output=${page} $<TARGET_FILE:${program}>
      DEPENDS ${program}
      COMMENT "Writing the manual page ${program}.1"
      VERBATIM)
    list(APPEND man_pages ${page})
  endforeach()
  add_custom_target(vonaro_man_pages ALL DEPENDS ${man_pages})
else()
  message(STATUS "Manual pages left out: help2man is not installed (scripts/setup --test installs it)")
endif()
