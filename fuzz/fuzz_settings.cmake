# The rules that read these keys live in the common, online and economy storeys.
foreach(storey kobar_common kobar_online kobar_economy)
  target_compile_options(${storey} PRIVATE -fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer)
endforeach()
target_link_libraries(${name} PRIVATE kobar_game)
