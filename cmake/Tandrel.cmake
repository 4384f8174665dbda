# Helpers shared by every folder's CMakeLists.txt.

# Our own code builds with warnings as errors; third-party headers come in as system includes.
function(tandrel_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
endfunction()

# tandrel_library(NAME SOURCES... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A library whose headers are included by path from the repository root
# ("platform/text/Ansi.h"). Static, except where TANDREL_SHARED_LIBRARIES is set (platform/):
# there it is a shared library installed to lib/, so that its state exists once in a process
# however many programs and component libraries link it. Its soname carries the whole version
# (before 1.0 any release may change the interfaces); only the versioned file is installed, since
# no one builds against the installed tree.
function(tandrel_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    if(TANDREL_SHARED_LIBRARIES)
        add_library(${name} SHARED ${ARG_SOURCES})
        string(REPLACE "_" "-" output_name "tandrel-${name}")
        set_target_properties(${name} PROPERTIES OUTPUT_NAME ${output_name} INSTALL_RPATH "$ORIGIN"
            VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION})
        install(TARGETS ${name} LIBRARY DESTINATION lib NAMELINK_SKIP)
    else()
        add_library(${name} STATIC ${ARG_SOURCES})
    endif()
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
    tandrel_warnings(${name})
endfunction()

# tandrel_test(NAME [SERIAL] SOURCES... LIBS ...)
# A GoogleTest program; every test case runs as its own process (so each may set its own
# registry, drives and temporary folder through the environment) with no display and no person.
# SERIAL: no other test runs while one of its cases does. Without BUILD_TESTING the program is
# declared but never built, so that the folders' settings for it still apply.
function(tandrel_test name)
    cmake_parse_arguments(ARG "SERIAL" "" "SOURCES;LIBS" ${ARGN})
    if(NOT BUILD_TESTING)
        add_executable(${name} EXCLUDE_FROM_ALL ${ARG_SOURCES})
        return()
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} tandrel_testing GTest::gtest GTest::gmock)
    tandrel_warnings(${name})
    # Test code is compiled for debugging, not for speed: optimising the assertion macros was
    # half of the build's time, and the code under test keeps its own level.
    target_compile_options(${name} PRIVATE $<IF:$<BOOL:${TANDREL_SANITIZE}>,-O0,-Og>)
    # The test main sets QT_QPA_PLATFORM, TANDREL_UI and TANDREL_BUILD_DIR: a list-valued
    # ENVIRONMENT does not survive gtest_discover_tests' argument passing. Each test keeps its
    # GoogleTest name: a parameterized case is named by its name generator, never by its value.
    gtest_discover_tests(${name}
        NO_PRETTY_VALUES
        DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT 120 RUN_SERIAL ${ARG_SERIAL})
    # The program once more with all its tests in one process, as a developer or debugger runs
    # it: what one test leaves in the process must not change the next. The sanitizer build
    # leaves this to the plain one.
    if(NOT TANDREL_SANITIZE)
        add_test(NAME ${name}.whole COMMAND ${name})
        set_tests_properties(${name}.whole PROPERTIES TIMEOUT 900 RUN_SERIAL ${ARG_SERIAL})
    endif()
endfunction()

# tandrel_program(NAME SOURCES...): a program or tool for people, installed to bin/.
function(tandrel_program name)
    add_executable(${name} ${ARGN})
    install(TARGETS ${name} RUNTIME DESTINATION bin)
    tandrel_warnings(${name})
endfunction()
