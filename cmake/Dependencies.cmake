# The libraries the game is built on, each behind one target kobar::<name>, found where it lives:
#   1. a target the enclosing project made: SDL's Android project builds SDL and its companions from
#      their sources (add_subdirectory), and the game's CMake sits below it;
#   2. a library file given by hand, -DKOBAR_<NAME>_LIBRARY=FILE, with the headers found on the
#      include path: for a -dev package that cannot be installed (SDL2_mixer's, for arm64 beside
#      x86-64), the runtime library will do;
#   3. the library's CMake package (or CMake's own module for it);
#   4. pkg-config, the desktop's fallback.
#
#   kobar_dependency(NAME SDL2 TARGETS SDL2::SDL2 SDL2 PACKAGE SDL2 PKG sdl2 HEADER SDL.h SUFFIX SDL2 REQUIRED)
# Sets KOBAR_HAVE_<NAME> in the caller's scope; kobar::<name>_headers carries the headers alone.

# The first of the targets that exists, into `out` (left as it is when none does).
function(kobar_first_target out)
  foreach(t ${ARGN})
    if(TARGET ${t})
      set(${out} "${t}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

function(kobar_dependency)
  cmake_parse_arguments(D "REQUIRED" "NAME;PACKAGE;PKG;HEADER;SUFFIX" "TARGETS" ${ARGN})
  set(target kobar::${D_NAME})
  set(found "")
  kobar_first_target(found ${D_TARGETS})
  set(how "the project's target ${found}")
  if(NOT found AND KOBAR_${D_NAME}_LIBRARY)
    find_path(KOBAR_${D_NAME}_INCLUDE_DIR ${D_HEADER} PATH_SUFFIXES ${D_SUFFIX})
    if(NOT KOBAR_${D_NAME}_INCLUDE_DIR)
      message(FATAL_ERROR "${D_NAME}: KOBAR_${D_NAME}_LIBRARY is given but ${D_HEADER} is not found")
    endif()
    set(found "${KOBAR_${D_NAME}_LIBRARY}")
    set(how "${KOBAR_${D_NAME}_LIBRARY}")
  endif()
  if(NOT found AND D_PACKAGE)
    find_package(${D_PACKAGE} QUIET)
    kobar_first_target(found ${D_TARGETS})
    set(how "the CMake package ${D_PACKAGE}")
  endif()
  # (pkg-config is looked for only off the phone.)
  if(NOT found AND D_PKG AND PKG_CONFIG_FOUND)
    pkg_check_modules(KOBAR_PC_${D_NAME} QUIET IMPORTED_TARGET GLOBAL ${D_PKG})
    if(KOBAR_PC_${D_NAME}_FOUND)
      set(found PkgConfig::KOBAR_PC_${D_NAME})
      set(how "pkg-config ${D_PKG}")
    endif()
  endif()

  if(NOT found)
    if(D_REQUIRED)
      message(FATAL_ERROR "${D_NAME} is not found: give the project a target (${D_TARGETS}), "
                          "-DKOBAR_${D_NAME}_LIBRARY=FILE, its CMake package or its pkg-config module")
    endif()
    message(STATUS "${D_NAME}: not found; built without it")
    set(KOBAR_HAVE_${D_NAME} FALSE PARENT_SCOPE)
    return()
  endif()
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  target_link_libraries(${target} INTERFACE ${found})
  # Its headers alone, kobar::<name>_headers, for code that opens the library itself at run time.
  add_library(${target}_headers INTERFACE IMPORTED GLOBAL)
  if(TARGET ${found})
    target_include_directories(${target}_headers INTERFACE $<TARGET_PROPERTY:${found},INTERFACE_INCLUDE_DIRECTORIES>)
  endif()
  if(KOBAR_${D_NAME}_INCLUDE_DIR)
    target_include_directories(${target} INTERFACE ${KOBAR_${D_NAME}_INCLUDE_DIR})
    target_include_directories(${target}_headers INTERFACE ${KOBAR_${D_NAME}_INCLUDE_DIR})
  endif()
  message(STATUS "${D_NAME}: ${how}")
  set(KOBAR_HAVE_${D_NAME} TRUE PARENT_SCOPE)
endfunction()
