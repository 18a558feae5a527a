# A wrong include across storeys fails to build. Two probes compiled as if they were battle code: one
# reads a lower storey and must build, one reads the HUD above and must fail for want of the header.
# One compiled as a menu scene reads the HUD beside it, one compiled as the economy reads the game
# services beside it: both must fail. Two more do the same inside the engine, compiled as if they
# were the scene graph's node.
foreach(probe BattleReadsTheEconomy BattleReadsTheHud)
  add_library(storey_probe_${probe} OBJECT EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/${probe}.cpp)
  target_link_libraries(storey_probe_${probe} PRIVATE kobar_battle)
endforeach()
add_library(storey_probe_ScenesReadTheHud OBJECT EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/ScenesReadTheHud.cpp)
target_link_libraries(storey_probe_ScenesReadTheHud PRIVATE kobar_scenes)
add_library(storey_probe_EconomyReadsOnline OBJECT EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/EconomyReadsOnline.cpp)
target_link_libraries(storey_probe_EconomyReadsOnline PRIVATE kobar_economy)
foreach(probe EngineNodeReadsTheRenderer EngineNodeReadsTheDirector)
  add_library(storey_probe_${probe} OBJECT EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/${probe}.cpp)
  # The node's own root and nothing more: linking the engine would bring all of it.
  target_include_directories(storey_probe_${probe} PRIVATE ${KOBAR_INC_engine_node})
endforeach()
foreach(probe BattleReadsTheEconomy BattleReadsTheHud ScenesReadTheHud EconomyReadsOnline EngineNodeReadsTheRenderer
              EngineNodeReadsTheDirector)
  add_test(NAME Storeys.${probe}
           COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target storey_probe_${probe})
  # One build tool at a time in the build folder.
  set_tests_properties(Storeys.${probe} PROPERTIES RESOURCE_LOCK build_folder)
endforeach()
# GCC says "hud/GameHUD.h: No such file", clang "'hud/GameHUD.h' file not found".
set_tests_properties(Storeys.BattleReadsTheHud PROPERTIES PASS_REGULAR_EXPRESSION
                     "hud/GameHUD\\.h(: No such file|' file not found)")
set_tests_properties(Storeys.ScenesReadTheHud PROPERTIES PASS_REGULAR_EXPRESSION
                     "hud/GameHUD\\.h(: No such file|' file not found)")
set_tests_properties(Storeys.EconomyReadsOnline PROPERTIES PASS_REGULAR_EXPRESSION
                     "online/GPGSManager\\.h(: No such file|' file not found)")
set_tests_properties(Storeys.EngineNodeReadsTheDirector PROPERTIES PASS_REGULAR_EXPRESSION
                     "engine/scene/Director\\.h(: No such file|' file not found)")
