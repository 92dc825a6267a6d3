# Shared helpers for the project's targets.

# Every test process gets a settings store and a data folder (recovery copies) of its own,
# emptied before each run: nothing an editor or another suite left there reaches a test.
function(_velmora_isolate_settings name)
    set(settings_dir ${CMAKE_BINARY_DIR}/test-settings/${name})
    add_test(NAME ${name}_fresh_settings
             COMMAND ${CMAKE_COMMAND} -E rm -rf ${settings_dir})
    set_tests_properties(${name}_fresh_settings PROPERTIES FIXTURES_SETUP ${name}_settings)
    set_tests_properties(${name} PROPERTIES
        FIXTURES_REQUIRED ${name}_settings
        ENVIRONMENT "XDG_CONFIG_HOME=${settings_dir};XDG_DATA_HOME=${settings_dir}/data;QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1;QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox --disable-gpu;VELMORA_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

# velmora_add_gtest(<name> LABEL <label> SOURCES <files...> [LIBS <libs...>])
function(velmora_add_gtest name)
    cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main ${ARG_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS ${ARG_LABEL})
    _velmora_isolate_settings(${name})
endfunction()

# velmora_add_qtest(<name> LABEL <label> SOURCES <files...> [CORE <libs...>] [LIBS <libs...>])
# A QtTest suite, run offscreen, linked against the application core, or against just the
# folder libraries given as CORE (a suite of the scene links velmora_scene alone).
function(velmora_add_qtest name)
    cmake_parse_arguments(ARG "" "LABEL" "SOURCES;CORE;LIBS" ${ARGN})
    if(NOT ARG_CORE)
        set(ARG_CORE velmora_core)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_CORE} Qt6::Test ${ARG_LIBS})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS ${ARG_LABEL})
    _velmora_isolate_settings(${name})
endfunction()

# The warning flags every target of the project compiles with. velmora_link_warnings() at the
# end of the top-level CMakeLists.txt links this to each target, so a new one cannot miss it.
add_library(velmora_warnings INTERFACE)
target_compile_options(velmora_warnings INTERFACE -Wall -Wextra)
if(VELMORA_WERROR)
    target_compile_options(velmora_warnings INTERFACE -Werror)
endif()

# Links velmora_warnings into every compiled target defined in <dir> and the folders below it.
function(velmora_link_warnings dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
            target_link_libraries(${target} PRIVATE velmora_warnings)
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir ${subdirs})
        velmora_link_warnings(${subdir})
    endforeach()
endfunction()
