# The profile readers and the server-answer handlers are the online storey's: instrument it (and the
# common storey under it) as well, and link only what it builds on.
foreach(storey kobar_common kobar_online)
  target_compile_options(${storey} PRIVATE -fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer)
endforeach()
target_link_libraries(${name} PRIVATE kobar_online)
