# These tests start the real server, build/profile-server, and use its HTTP layer for a fake
# sign-in provider and its store for checks of the files it keeps.
kobar_test_runs(${name} profile-server)
target_link_libraries(${name} PRIVATE profile_server_core)
# A real brotli bomb for the attack tests (the server must not inflate it).
if(NOT TARGET PkgConfig::BROTLIENC)
  pkg_check_modules(BROTLIENC REQUIRED IMPORTED_TARGET GLOBAL libbrotlienc)
endif()
target_link_libraries(${name} PRIVATE PkgConfig::BROTLIENC)
# The tests speak to the server through curl themselves (the engine may open it only at run time).
list(APPEND kobar_test_links kobar::CURL)
