# The server stands apart from the game: its own sources, cpp-httplib and SQLite.
if(NOT TARGET PkgConfig::HTTPLIB)
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET GLOBAL cpp-httplib)
endif()
target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tools/profile-server/FormBody.cpp
               ${CMAKE_SOURCE_DIR}/tools/profile-server/ProfileServer.cpp
               ${CMAKE_SOURCE_DIR}/tools/profile-server/ProfileStore.cpp)
target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tools/profile-server)
target_link_libraries(${name} PRIVATE PkgConfig::HTTPLIB)
