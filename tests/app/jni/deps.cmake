# A real Java VM runs the activity class against the natives linked into this program.
if(JNI_FOUND AND JAVA_JVM_LIBRARY)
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
    target_link_libraries(${name} PRIVATE ${JAVA_JVM_LIBRARY})
    target_compile_definitions(${name} PRIVATE KOBAR_TEST_JAVA_CLASSES="${_classes}")
    # The VM looks the natives up in this program by name.
    set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
  endif()
endif()
