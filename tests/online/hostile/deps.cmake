# The in-test HTTP server. Debian ships cpp-httplib as a compiled library whose header needs the
# flags it was built with, so take both from pkg-config.
if(NOT TARGET PkgConfig::HTTPLIB)
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET GLOBAL cpp-httplib)
endif()
target_link_libraries(${name} PRIVATE PkgConfig::HTTPLIB)
