# What a build is: the project's version and the commit it was built from, for `kobar --version`.
# Run at every build (cmake -P), it rewrites the generated source only when the commit changed, so
# an unchanged tree relinks nothing.
#   cmake -DSOURCE_DIR=... -DOUTPUT=... -DVERSION=... -P cmake/BuildInfo.cmake
set(commit "unknown")
find_program(GIT_EXECUTABLE git)
if(GIT_EXECUTABLE AND EXISTS "${SOURCE_DIR}/.git")
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" rev-parse --short=12 HEAD
                  OUTPUT_VARIABLE head OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
  if(NOT failed AND head)
    set(commit "${head}")
    # Uncommitted changes to tracked files: the binary is not quite that commit.
    execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" status --porcelain --untracked-files=no
                    OUTPUT_VARIABLE changed ERROR_QUIET)
    if(changed)
      set(commit "${commit}, with local changes")
    endif()
  endif()
endif()
set(text "// Made by cmake/BuildInfo.cmake at build time; not to be edited.\n#include \"app/BuildInfo.h\"\n\n")
string(APPEND text "const char* gameVersion() {\n    return \"${VERSION}\";\n}\n\n")
string(APPEND text "const char* gameCommit() {\n    return \"${commit}\";\n}\n")
set(old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
