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
  endif()
  # Neither libzint nor libcups ships a CMake or pkg-config file on Debian 12:
  # their header and library are looked for by name (zint's C API only, not
  # its Qt wrapper).
  find_path(SORVAN_ZINT_INCLUDE_DIR zint.h)
  find_library(SORVAN_ZINT_LIBRARY NAMES zint)
  if(SORVAN_ZINT_INCLUDE_DIR AND SORVAN_ZINT_LIBRARY)
    if(NOT TARGET Sorvan::Zint)
      add_library(Sorvan::Zint UNKNOWN IMPORTED)
      set_target_properties(Sorvan::Zint PROPERTIES
        IMPORTED_LOCATION "${SORVAN_ZINT_LIBRARY}"
        INTERFACE_INCLUDE_DIRECTORIES "${SORVAN_ZINT_INCLUDE_DIR}")
    endif()
  else()
    list(APPEND SORVAN_MISSING_DEPENDENCIES "zint (libzint-dev)")
  endif()
  # The system's print queue takes raw jobs through libcups (Windows uses its
  # own spooler API instead).
  if(NOT WIN32)
  find_path(SORVAN_CUPS_INCLUDE_DIR cups/cups.h)
  find_library(SORVAN_CUPS_LIBRARY NAMES cups)
  if(SORVAN_CUPS_INCLUDE_DIR AND SORVAN_CUPS_LIBRARY)
    if(NOT TARGET Sorvan::Cups)
      add_library(Sorvan::Cups UNKNOWN IMPORTED)
      set_target_properties(Sorvan::Cups PROPERTIES
        IMPORTED_LOCATION "${SORVAN_CUPS_LIBRARY}"
        INTERFACE_INCLUDE_DIRECTORIES "${SORVAN_CUPS_INCLUDE_DIR}")
    endif()
  else()
    list(APPEND SORVAN_MISSING_DEPENDENCIES "cups (libcups2-dev)")
  endif()
  endif()
endmacro()
