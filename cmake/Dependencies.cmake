# Every package the build asks for (the program, the tests, the benchmarks and
# the tools), with the Debian package that provides it. The build and the
# set-up script's probe (tools/dependency-probe) read this one list, so a
# missing package is named the same way in both places.

set(SORVAN_QT_COMPONENTS Core Gui Widgets Charts OpenGL PrintSupport Concurrent Svg Test)

# Debian package of each Qt component.
set(SORVAN_DEBIAN_Qt6Core "qt6-base-dev")
set(SORVAN_DEBIAN_Qt6Gui "qt6-base-dev")
set(SORVAN_DEBIAN_Qt6Widgets "qt6-base-dev")
set(SORVAN_DEBIAN_Qt6Charts "qt6-charts-dev")
set(SORVAN_DEBIAN_Qt6OpenGL "libqt6opengl6-dev")
set(SORVAN_DEBIAN_Qt6PrintSupport "qt6-base-dev")
set(SORVAN_DEBIAN_Qt6Concurrent "qt6-base-dev")
set(SORVAN_DEBIAN_Qt6Svg "qt6-svg-dev")
set(SORVAN_DEBIAN_Qt6Test "qt6-base-dev")

# An imported `target` for a library found by its `header` and its `library`
# name (cached as SORVAN_<prefix>_INCLUDE_DIR and SORVAN_<prefix>_LIBRARY);
# `missing` joins the list of missing dependencies when either is not found.
function(sorvan_find_plain_library target prefix header library missing)
  find_path(SORVAN_${prefix}_INCLUDE_DIR ${header})
  find_library(SORVAN_${prefix}_LIBRARY NAMES ${library})
  if(SORVAN_${prefix}_INCLUDE_DIR AND SORVAN_${prefix}_LIBRARY)
    if(NOT TARGET ${target})
      add_library(${target} UNKNOWN IMPORTED)
      set_target_properties(${target} PROPERTIES
        IMPORTED_LOCATION "${SORVAN_${prefix}_LIBRARY}"
        INTERFACE_INCLUDE_DIRECTORIES "${SORVAN_${prefix}_INCLUDE_DIR}")
    endif()
  else()
    list(APPEND SORVAN_MISSING_DEPENDENCIES "${missing}")
    set(SORVAN_MISSING_DEPENDENCIES "${SORVAN_MISSING_DEPENDENCIES}" PARENT_SCOPE)
  endif()
endfunction()

# Looks for everything without stopping at the first miss; leaves the misses,
# each as "what (debian-package)", in SORVAN_MISSING_DEPENDENCIES.
macro(sorvan_find_dependencies)
  set(SORVAN_MISSING_DEPENDENCIES "")

  find_package(PkgConfig QUIET)
  if(NOT PkgConfig_FOUND)
    list(APPEND SORVAN_MISSING_DEPENDENCIES "pkg-config (pkg-config)")
  endif()

  # Qt 6.4 or newer, one component at a time so each miss is named.
  foreach(component IN LISTS SORVAN_QT_COMPONENTS)
    find_package(Qt6${component} 6.4 QUIET)
    if(NOT Qt6${component}_FOUND)
      list(APPEND SORVAN_MISSING_DEPENDENCIES "Qt6${component} (${SORVAN_DEBIAN_Qt6${component}})")
    endif()
  endforeach()

  find_package(QCoro6 QUIET COMPONENTS Core)
  if(NOT QCoro6_FOUND)
    list(APPEND SORVAN_MISSING_DEPENDENCIES "QCoro6 (qcoro-qt6-dev)")
  endif()
  # The server's password is kept in the system's credential store.
  find_package(Qt6Keychain QUIET)
  if(NOT Qt6Keychain_FOUND)
    list(APPEND SORVAN_MISSING_DEPENDENCIES "Qt6Keychain (qtkeychain-qt6-dev)")
  endif()
  find_package(GTest QUIET)
  if(NOT GTest_FOUND OR NOT TARGET GTest::gmock)
    list(APPEND SORVAN_MISSING_DEPENDENCIES "GTest/GMock (libgtest-dev libgmock-dev)")
  endif()
  find_package(benchmark QUIET)
  if(NOT benchmark_FOUND)
    list(APPEND SORVAN_MISSING_DEPENDENCIES "benchmark (libbenchmark-dev)")
  endif()

  if(PkgConfig_FOUND)
    pkg_check_modules(SQLITE3 QUIET IMPORTED_TARGET sqlite3)
    if(NOT SQLITE3_FOUND)
      list(APPEND SORVAN_MISSING_DEPENDENCIES "sqlite3 (libsqlite3-dev)")
    endif()
    pkg_check_modules(XLSXWRITER QUIET IMPORTED_TARGET xlsxwriter)
    if(NOT XLSXWRITER_FOUND)
      list(APPEND SORVAN_MISSING_DEPENDENCIES "xlsxwriter (libxlsxwriter-dev)")
    endif()
    pkg_check_modules(MINIZIP QUIET IMPORTED_TARGET minizip)
    if(NOT MINIZIP_FOUND)
      list(APPEND SORVAN_MISSING_DEPENDENCIES "minizip (libminizip-dev)")
    endif()
    # A shop's server: the PostgreSQL client library.
    pkg_check_modules(LIBPQ QUIET IMPORTED_TARGET libpq)
    if(NOT LIBPQ_FOUND)
      list(APPEND SORVAN_MISSING_DEPENDENCIES "libpq (libpq-dev)")
    endif()
  endif()
  # Neither libzint nor libcups ships a CMake or pkg-config file on Debian 12:
  # their header and library are looked for by name (zint's C API only, not
  # its Qt wrapper).
  sorvan_find_plain_library(Sorvan::Zint ZINT zint.h zint "zint (libzint-dev)")
  # The system's print queue takes raw jobs through libcups (Windows uses its
  # own spooler API instead).
  if(NOT WIN32)
    sorvan_find_plain_library(Sorvan::Cups CUPS cups/cups.h cups "cups (libcups2-dev)")
  endif()
endmacro()
