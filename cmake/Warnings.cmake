# Warnings are options of our own targets, not of the whole build: the sanitizer and fuzzing flags
# stay global, and nothing outside our sources is held to these. CI makes them errors (the ci presets
# set CMAKE_COMPILE_WARNING_AS_ERROR). The tree is clean of every one with GCC 12 and clang 14.
set(KOBAR_WARNINGS
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wsuggest-override
    -Wold-style-cast -Wcast-qual -Wextra-semi -Wimplicit-fallthrough
    "$<$<CXX_COMPILER_ID:GNU>:-Wduplicated-cond;-Wduplicated-branches;-Wlogical-op>"
    "$<$<CXX_COMPILER_ID:Clang>:-Wunreachable-code>")

function(kobar_warnings target)
  target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${KOBAR_WARNINGS}>")
endfunction()

# Every target this tree defines that compiles something, from the top folder down; called once all
# folders are read, so a new library, program or tool cannot be missed.
function(kobar_warnings_everywhere dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      kobar_warnings(${t})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(d ${subdirs})
    kobar_warnings_everywhere(${d})
  endforeach()
endfunction()
