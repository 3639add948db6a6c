# Platform libraries see only platform/: their include root is a build folder holding nothing but
# a link to src/platform, so a platform file that includes game code fails to compile. The game
# and the tests add src/ themselves.
set(SC_PLATFORM_INCLUDE "${CMAKE_BINARY_DIR}/platform_include")
file(MAKE_DIRECTORY "${SC_PLATFORM_INCLUDE}")
file(CREATE_LINK "${CMAKE_SOURCE_DIR}/src/platform" "${SC_PLATFORM_INCLUDE}/platform" SYMBOLIC)

# sc_module(NAME DIR LIBS...): static library sc_NAME from src/DIR/**/*.cpp, linked with LIBS.
function(sc_module name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/${dir}/*.cpp")
  if(NOT srcs)
    message(STATUS "module ${name}: no sources in src/${dir} yet")
    return()
  endif()
  add_library(sc_${name} STATIC ${srcs})
  target_include_directories(sc_${name} PUBLIC "${SC_PLATFORM_INCLUDE}")
  target_link_libraries(sc_${name} PUBLIC ${ARGN})
endfunction()

# The game's folders are layers too, bottom up: art, state, flow, then audio and ads, then
# mission and menus, then scenes. sc_game_module(NAME DIR LIBS...) is sc_module for the folder
# src/DIR, with an include root of its own holding a link to src/DIR alone: a library sees the
# platform and the folders of the libraries it links, so an include of a folder above it, or of
# one beside it on its level, fails to compile (tools/check_layering.sh names the line).
function(sc_game_module name dir)
  set(root "${CMAKE_BINARY_DIR}/game_include/${dir}")
  file(MAKE_DIRECTORY "${root}")
  file(CREATE_LINK "${CMAKE_SOURCE_DIR}/src/${dir}" "${root}/${dir}" SYMBOLIC)
  sc_module(${name} ${dir} ${ARGN})
  target_include_directories(sc_${name} PUBLIC "${root}")
endfunction()

# sc_test(NAME DIR LIBS...): test binary test_NAME from tests/DIR/**/*_test.cpp, each test
# registered with CTest (one process per test), and the binary once more run whole as
# whole.test_NAME, so a test that leans on what an earlier one left behind fails too. Tests run
# from the build folder with no display unless they ask for one. DIR may be a list of folders.
function(sc_test name dirs)
  set(srcs)
  foreach(dir ${dirs})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/${dir}/*_test.cpp")
    list(APPEND srcs ${found})
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${name} ${srcs})
  target_link_libraries(test_${name} PRIVATE ${ARGN} sc_testkit GTest::gtest_main GTest::gmock)
  gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 ENVIRONMENT "${SC_TEST_ENV}")
  # Started first: a binary run whole is the longest test of its binary. It runs in a folder of
  # its own, as its tests run one by one beside it and write their screenshots where they run.
  set(whole "${CMAKE_CURRENT_BINARY_DIR}/whole/test_${name}")
  file(MAKE_DIRECTORY "${whole}")
  add_test(NAME whole.test_${name} COMMAND test_${name} WORKING_DIRECTORY "${whole}")
  set_tests_properties(whole.test_${name} PROPERTIES TIMEOUT 900 COST 1000)
endfunction()

# The test environment (SC_TEST_ENV) on every add_test of the calling folder so far.
function(sc_test_environment)
  get_property(tests DIRECTORY PROPERTY TESTS)
  if(tests)
    set_property(TEST ${tests} APPEND PROPERTY ENVIRONMENT "${SC_TEST_ENV}")
  endif()
endfunction()
