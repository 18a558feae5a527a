# The in-test HTTP server. Debian ships cpp-httplib as a compiled library whose header needs the
# flags it was built with, so take both from pkg-config.
if(NOT TARGET PkgConfig::HTTPLIB)
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET GLOBAL cpp-httplib)
endif()
# Its TLS server (the https tests) calls OpenSSL from the header.
find_package(OpenSSL REQUIRED)
target_link_libraries(${name} PRIVATE PkgConfig::HTTPLIB OpenSSL::SSL OpenSSL::Crypto)
# curl itself, to hold the form's escaping to curl's (the engine may open curl only at run time).
if(KOBAR_HAVE_CURL)
  list(APPEND kobar_test_links kobar::CURL)
endif()
