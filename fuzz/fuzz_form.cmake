# The server's parser is part of the profile server: its sources, compiled into the target.
target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tools/profile-server/FormBody.cpp)
target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tools/profile-server)
