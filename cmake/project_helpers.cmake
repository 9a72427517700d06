# add_unit_test(NAME SOURCES... LIBS ...): one GoogleTest executable registered with CTest.
function(add_unit_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "APP_DIR=${APP_DIR}")
endfunction()

# install_app_program(TARGET SUBDIR): build the program straight into the application folder.
function(install_app_program target subdir)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${APP_DIR}/${subdir})
endfunction()
