# A real Java VM loads the phone's library, libkobar.so, as the activity does (System.loadLibrary,
# then its JNI_OnLoad) and drives its natives. The program links that library and nothing of the
# game itself, so the test and the VM see one copy of every singleton.
if(KOBAR_HAVE_JNI AND JAVA_JVM_LIBRARY)
  find_package(Java COMPONENTS Development QUIET)
  if(Java_JAVAC_EXECUTABLE)
    set(_classes ${CMAKE_CURRENT_BINARY_DIR}/${name}-classes)
    add_custom_command(
      OUTPUT ${_classes}/me/drelko/kobar/AppActivity.class
      COMMAND ${Java_JAVAC_EXECUTABLE} --release 11 -d ${_classes} ${d}/AppActivity.java
      DEPENDS ${d}/AppActivity.java
      COMMENT "Compiling the test activity class")
    add_custom_target(${name}-java DEPENDS ${_classes}/me/drelko/kobar/AppActivity.class)
    add_dependencies(${name} ${name}-java)
    set(kobar_test_links kobar_phone kobar::SDL2 ${JAVA_JVM_LIBRARY})
    # The game's headers, compiled as the library was (the engine's definitions: JNI and the rest).
    target_include_directories(${name} PRIVATE $<TARGET_PROPERTY:kobar_app,INTERFACE_INCLUDE_DIRECTORIES>
                                               ${JNI_INCLUDE_DIRS})
    target_compile_definitions(${name} PRIVATE $<TARGET_PROPERTY:kobar_engine,INTERFACE_COMPILE_DEFINITIONS>
                                               KOBAR_TEST_JAVA_CLASSES="${_classes}"
                                               KOBAR_PHONE_LIBRARY_DIR="$<TARGET_FILE_DIR:kobar_phone>")
  endif()
endif()
