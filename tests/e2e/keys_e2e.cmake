# Keys and saved games on a real screen: the picture checked against our own drawing.
find_package(Qt6 REQUIRED COMPONENTS Gui)
add_executable(keys_e2e_test keys_e2e_test.cpp)
target_link_libraries(keys_e2e_test PRIVATE zalmo_xscreen zalmo_game zalmo_render Qt6::Gui
                                            GTest::gtest GTest::gtest_main)
target_compile_definitions(keys_e2e_test PRIVATE
  ZALMO_PROGRAM="$<TARGET_FILE:zalmo>"
  ZALMO_GRAB="$<TARGET_FILE:zalmo_screen_grab>"
  ZALMO_E2E_SHOTS="${CMAKE_CURRENT_BINARY_DIR}/shots")
add_dependencies(keys_e2e_test zalmo zalmo_screen_grab)
add_test(NAME keys_e2e COMMAND keys_e2e_test)
set_tests_properties(keys_e2e PROPERTIES LABELS e2e TIMEOUT 300 RUN_SERIAL TRUE)
