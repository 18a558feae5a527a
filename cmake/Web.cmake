# The browser build (emscripten): the game as kobar.js + kobar.wasm + kobar.data, which the page
# (app/web/) loads. scripts/web configures it with the libraries it built from Debian's sources
# in CMAKE_PREFIX_PATH; nothing here downloads anything (emscripten's ports would).

# The JavaScript halves of engine/platform's browser glue.
set(KOBAR_WEB_LIBRARIES ${PROJECT_SOURCE_DIR}/engine/platform/web/browser_frame.js
                        ${PROJECT_SOURCE_DIR}/engine/platform/web/browser_storage.js
                        ${PROJECT_SOURCE_DIR}/engine/platform/web/browser_fetch.js)

# The command line's parser (CLI11) tells --help and a bad value by an exception: the one file that
# catches them is built to, and the program links the library that can.
set_source_files_properties(${PROJECT_SOURCE_DIR}/app/LaunchOptions.cpp PROPERTIES COMPILE_OPTIONS
                            "-sDISABLE_EXCEPTION_CATCHING=0")

function(kobar_web_program target)
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  set(flags
      # The frame loop keeps its shape: it waits for the browser's next frame where the desktop
      # sleeps, and the game's code around it runs as written. Only the functions on the way to a
      # wait are rewritten (indirect calls never wait).
      -sASYNCIFY=1 -sASYNCIFY_IGNORE_INDIRECT=1
      "-sASYNCIFY_IMPORTS=['browserFrameWait','browserStorageRestore','emscripten_sleep']"
      # SDL would wait for the browser inside its presents and delays (told not to, in DesktopApp),
      # and a sync of a file in the page's memory returns at once: nothing under these waits.
      "-sASYNCIFY_REMOVE=['SDL_Delay','Emscripten_GLES_SwapWindow','Emscripten_UpdateWindowFramebuffer','fsync']"
      -sASYNCIFY_STACK_SIZE=65536
      -sDISABLE_EXCEPTION_CATCHING=0
      -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
      -sENVIRONMENT=web -sFORCE_FILESYSTEM=1
      "-sEXPORTED_RUNTIME_METHODS=['FS','callMain','UTF8ToString','stringToUTF8','lengthBytesUTF8']"
      # The resources, as the file layer reads them: one data file, loaded before the game starts.
      --preload-file ${PROJECT_SOURCE_DIR}/resources@/resources
      # The page's own script names the module; the game's output goes to the page's console.
      -sMODULARIZE=0)
  foreach(lib ${KOBAR_WEB_LIBRARIES})
    list(APPEND flags "SHELL:--js-library ${lib}")
  endforeach()
  target_link_options(${target} PRIVATE ${flags})
  # A change to a script or a resource links the page again.
  file(GLOB_RECURSE resources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/*)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${KOBAR_WEB_LIBRARIES} ${resources})
endfunction()
