# Cross build for 64-bit Arm Linux with Debian's gcc-aarch64-linux-gnu / g++-aarch64-linux-gnu,
# against the private sysroot that scripts/setup-arm64 makes; tests run under qemu-user.
#   cmake -S . -B build-arm64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
# The sysroot is VONARO_ARM64_SYSROOT (a cache entry, else the variable of that name in the
# environment, else setup-arm64's default folder).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

if(NOT VONARO_ARM64_SYSROOT)
  if(DEFINED ENV{VONARO_ARM64_SYSROOT})
    set(VONARO_ARM64_SYSROOT "$ENV{VONARO_ARM64_SYSROOT}")
  elseif(DEFINED ENV{XDG_CACHE_HOME})
    set(VONARO_ARM64_SYSROOT "$ENV{XDG_CACHE_HOME}/vonaro/arm64-sysroot")
  else()
    set(VONARO_ARM64_SYSROOT "$ENV{HOME}/.cache/vonaro/arm64-sysroot")
  endif()
endif()
set(VONARO_ARM64_SYSROOT "${VONARO_ARM64_SYSROOT}" CACHE PATH "Private arm64 sysroot (scripts/setup-arm64)")
if(NOT EXISTS "${VONARO_ARM64_SYSROOT}/usr/include/aarch64-linux-gnu")
  message(FATAL_ERROR "No arm64 sysroot at ${VONARO_ARM64_SYSROOT}: run scripts/setup-arm64 first")
endif()
set(CMAKE_SYSROOT "${VONARO_ARM64_SYSROOT}")

# Libraries and headers only from the sysroot; programs (javac, the code generators) from the machine.
set(CMAKE_FIND_ROOT_PATH "${VONARO_ARM64_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the sysroot's .pc files and prefixes their paths with it.
set(ENV{PKG_CONFIG_DIR} "")
set(ENV{PKG_CONFIG_LIBDIR} "${VONARO_ARM64_SYSROOT}/usr/lib/aarch64-linux-gnu/pkgconfig:${VONARO_ARM64_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${VONARO_ARM64_SYSROOT}")

# ctest runs each test program through qemu-user with the sysroot's loader and libraries; the
# suites start their child processes through the same command (VONARO_TEST_EMULATOR).
find_program(VONARO_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${VONARO_QEMU_AARCH64};-L;${VONARO_ARM64_SYSROOT}")
