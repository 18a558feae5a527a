# The answers reach the scenes, the HUD and the online storey: instrument the game's storeys.
foreach(storey kobar_common kobar_online kobar_economy kobar_core kobar_battle kobar_hud kobar_scenes)
  target_compile_options(${storey} PRIVATE -fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer)
endforeach()
target_link_libraries(${name} PRIVATE kobar_game)
