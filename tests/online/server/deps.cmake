# The real profile server, started by the tests through the profile-server tests' process helper.
target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/tools/profile_server/ServerProcess.cpp)
target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/tools/profile_server)
kobar_test_runs(${name} profile-server)
# ServerProcess speaks to the server through curl itself.
list(APPEND kobar_test_links kobar::CURL)
