# velmora_add_test(<target> LABEL <area> SOURCES ... [LIBS ...] [GUI])
# Areas: platform, db, hostdb, driver, faults (lost connections on the private server),
# html, controls, app; `ctest -L <area>` runs one of them.
# GUI tests get a main that creates a QApplication on the offscreen platform.
function(velmora_add_test target)
  cmake_parse_arguments(T "GUI" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${T_SOURCES})
  if(T_GUI)
    target_link_libraries(${target} PRIVATE velmora_gui_test_main)
  else()
    target_link_libraries(${target} PRIVATE GTest::gtest_main)
  endif()
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gmock ${T_LIBS})
  # List-valued test properties lose their separators on the way through
  # test discovery, so the folders reach the tests from inside instead.
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/test_environment.cpp)
  target_compile_definitions(${target} PRIVATE
    VELMORA_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}" VELMORA_TEST_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT}
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
