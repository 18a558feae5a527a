# The profile service as deployed: Debian's PostgreSQL and nginx, started by the tests in their own
# folder, in front of the real profile-server processes; the game itself for a first launch.
target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/tools/profile_server/ServerProcess.cpp)
target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/tools/profile_server)
target_link_libraries(${name} PRIVATE PkgConfig::LIBPQ)
kobar_test_runs(${name} profile-server kobar)
# ServerProcess speaks to the server through curl itself (the engine opens curl only at run time).
list(APPEND kobar_test_links kobar::CURL)
