# The built tarvin in a real terminal (tmux). The executable is defined in
# label-printer/ after program/, so the test is added once that folder is done.
function(tarvin_add_terminal_test)
  if(NOT TARGET tarvin)
    return()
  endif()
  set(here ${CMAKE_CURRENT_SOURCE_DIR})  # label-printer/, where the call runs
  add_executable(tarvin_terminal_test ${here}/tests/tarvin_terminal_test.cpp)
  target_include_directories(tarvin_terminal_test PRIVATE ${here}/program/tests)
  target_link_libraries(tarvin_terminal_test PRIVATE GTest::gtest_main)
  target_compile_definitions(tarvin_terminal_test PRIVATE TARVIN_EXECUTABLE="$<TARGET_FILE:tarvin>")
  add_dependencies(tarvin_terminal_test tarvin)
  gtest_discover_tests(tarvin_terminal_test TEST_PREFIX "tarvin." DISCOVERY_TIMEOUT 30
                       PROPERTIES TIMEOUT 120)
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/.. CALL tarvin_add_terminal_test)
