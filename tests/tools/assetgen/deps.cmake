# The tool's code is tested in-process, and the built tool, build/assetgen, is run as well.
target_link_libraries(${name} PRIVATE assetgen_core)
target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
kobar_test_runs(${name} assetgen)
