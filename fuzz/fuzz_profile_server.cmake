# The server stands apart from the game: its own sources (HTTP layer included), SQLite, libpq,
# libcurl and OpenSSL's hash.
find_package(OpenSSL REQUIRED)
if(NOT TARGET PkgConfig::LIBPQ)
  pkg_check_modules(LIBPQ REQUIRED IMPORTED_TARGET GLOBAL libpq)
endif()
set(_server ${CMAKE_SOURCE_DIR}/tools/profile-server)
target_sources(${name} PRIVATE ${_server}/FormBody.cpp ${_server}/HttpMessage.cpp ${_server}/HttpServer.cpp
               ${_server}/PostgresDatabase.cpp ${_server}/ProfileServer.cpp ${_server}/ProfileStore.cpp
               ${_server}/ProviderVerifier.cpp ${_server}/RateLimiter.cpp ${_server}/Secret.cpp
               ${_server}/SqlDatabase.cpp ${_server}/SqliteDatabase.cpp ${_server}/Leaderboard.cpp)
target_include_directories(${name} PRIVATE ${_server})
target_link_libraries(${name} PRIVATE PkgConfig::LIBPQ OpenSSL::Crypto kobar::CURL)  # curl too: the engine opens its own only at run time
