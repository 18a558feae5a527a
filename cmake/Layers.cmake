# Each layer compiles against an include root that holds only the folders it may see, as links to
# the real folders. A header of a higher layer is then simply not found: a wrong include fails to
# build instead of slipping through.
function(kobar_link_folders root from)
  file(MAKE_DIRECTORY ${root})
  # A folder the layer no longer sees must go, or an old link would keep a wrong include building.
  file(GLOB present RELATIVE ${root} ${root}/*)
  foreach(dir ${present})
    if(NOT dir IN_LIST ARGN)
      file(REMOVE ${root}/${dir})
    endif()
  endforeach()
  foreach(dir ${ARGN})
    if(NOT EXISTS ${root}/${dir})
      file(CREATE_LINK ${from}/${dir} ${root}/${dir} SYMBOLIC)
    endif()
  endforeach()
endfunction()

function(kobar_layer_includes layer)
  set(root ${PROJECT_BINARY_DIR}/include/${layer})
  kobar_link_folders(${root} ${PROJECT_SOURCE_DIR} ${ARGN})
  set(KOBAR_INC_${layer} ${root} PARENT_SCOPE)
endfunction()

# The engine's folders are kept in one direction the same way: each folder's sources compile against
# a root of their own, <build>/include-engine/<folder>/engine/, holding that folder and the ones it
# builds on (those they build on too: a header seen must find its own includes). Folders are
# declared from the bottom up.
#   kobar_engine_folder(scene SEES node action event skeleton)
# sets KOBAR_ENGINE_SEES_<folder> and KOBAR_INC_engine_<folder>, and the sources' include path.
function(kobar_engine_folder folder)
  cmake_parse_arguments(F "" "" "SEES" ${ARGN})
  set(seen ${folder})
  foreach(dir ${F_SEES})
    if(NOT DEFINED KOBAR_ENGINE_SEES_${dir})
      message(FATAL_ERROR "engine folder ${folder} builds on ${dir}, which is not declared before it")
    endif()
    list(APPEND seen ${dir} ${KOBAR_ENGINE_SEES_${dir}})
  endforeach()
  list(REMOVE_DUPLICATES seen)
  list(SORT seen)
  set(root ${PROJECT_BINARY_DIR}/include-engine/${folder})
  kobar_link_folders(${root}/engine ${PROJECT_SOURCE_DIR}/engine ${seen})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/engine/${folder}/*.cpp)
  set_source_files_properties(${sources} PROPERTIES INCLUDE_DIRECTORIES ${root})
  set(KOBAR_ENGINE_SEES_${folder} ${seen} PARENT_SCOPE)
  set(KOBAR_INC_engine_${folder} ${root} PARENT_SCOPE)
  set(KOBAR_ENGINE_FOLDERS ${KOBAR_ENGINE_FOLDERS} ${folder} PARENT_SCOPE)
endfunction()

# A layer's library: static when it has sources, an interface target while it has none yet.
function(kobar_layer_library name sources include_root dependency)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${include_root})
    target_link_libraries(${name} PUBLIC ${dependency})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${include_root})
    target_link_libraries(${name} INTERFACE ${dependency})
  endif()
endfunction()

# A storey of the game: its own folders, compiled against an include root of everything it may see
# (the storeys below it, the services and the engine), linked against the storeys it builds on.
#   kobar_storey(NAME battle DIRS battle SEES common progression economy online DEPENDS kobar_economy ...)
function(kobar_storey)
  cmake_parse_arguments(S "" "NAME" "DIRS;SEES;DEPENDS" ${ARGN})
  kobar_layer_includes(${S_NAME} engine services ${S_SEES} ${S_DIRS})
  set(sources)
  foreach(dir ${S_DIRS})
    file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${_srcs})
  endforeach()
  # The entry points belong to the programs (the desktop game, the phone's library), not a storey.
  list(FILTER sources EXCLUDE REGEX ".*/app/(main|AppActivityNatives)\\.cpp$")
  add_library(kobar_${S_NAME} STATIC ${sources})
  target_include_directories(kobar_${S_NAME} PUBLIC ${KOBAR_INC_${S_NAME}})
  target_link_libraries(kobar_${S_NAME} PUBLIC ${S_DEPENDS})
endfunction()
