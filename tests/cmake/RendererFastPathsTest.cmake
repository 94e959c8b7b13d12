# The JUCE version gate of the render layer (cmake/RendererFastPaths.cmake), run as the build
# runs it on JUCE headers that declare other versions:
#   cmake -DSCRATCH=<folder> -P RendererFastPathsTest.cmake
# A case lists the version JUCE_StandardHeader.h declares ("none": a header without it), the
# fast paths option, whether configuring goes on, and what its message must name (texts
# separated by commas).

get_filename_component(gate "${CMAKE_CURRENT_LIST_DIR}/../../cmake/RendererFastPaths.cmake" ABSOLUTE)
set(cases
    "8.0.6|ON|passes|fast paths on"
    "8.0.13|ON|stops|JUCE 8.0.13,checked against JUCE 8.0.6 only,-DBRIMVATTER_RENDERER_FAST_PATHS=OFF"
    "8.0.60|ON|stops|JUCE 8.0.60,-DBRIMVATTER_RENDERER_FAST_PATHS=OFF"
    "7.0.6|ON|stops|JUCE 7.0.6"
    "8.0.13|OFF|passes|fast paths left out"
    "none|ON|stops|defines no JUCE_BUILDNUMBER")

set(failures "")
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 version)
    list(GET fields 1 fast_paths)
    list(GET fields 2 expected)
    list(GET fields 3 wanted)
    string(REPLACE "," ";" wanted "${wanted}")

    set(juce "${SCRATCH}/juce-${version}")
    if(version STREQUAL "none")
        set(defines "#define JUCE_MAJOR_VERSION 8\n#define JUCE_MINOR_VERSION 0\n")
    else()
        string(REPLACE "." ";" parts "${version}")
        list(GET parts 0 major)
        list(GET parts 1 minor)
        list(GET parts 2 build)
        set(defines "#define JUCE_MAJOR_VERSION      ${major}\n#define JUCE_MINOR_VERSION      ${minor}\n#define JUCE_BUILDNUMBER        ${build}\n")
    endif()
    file(WRITE "${juce}/modules/juce_core/system/juce_StandardHeader.h" "#pragma once\n\n${defines}")

    execute_process(
        COMMAND "${CMAKE_COMMAND}" "-DBRIMVATTER_JUCE_DIR=${juce}" "-DBRIMVATTER_RENDERER_FAST_PATHS=${fast_paths}" -P "${gate}"
        RESULT_VARIABLE result
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output)
    # CMake wraps a long message over lines: compare with the words joined again.
    string(REGEX REPLACE "[ \t\r\n]+" " " flat "${output}")

    if(expected STREQUAL "passes" AND NOT result EQUAL 0)
        string(APPEND failures "\n  JUCE ${version}, fast paths ${fast_paths}: stopped: ${flat}")
    elseif(expected STREQUAL "stops" AND result EQUAL 0)
        string(APPEND failures "\n  JUCE ${version}, fast paths ${fast_paths}: went on: ${flat}")
    endif()
    foreach(text IN LISTS wanted)
        string(FIND "${flat}" "${text}" at)
        if(at EQUAL -1)
            string(APPEND failures "\n  JUCE ${version}, fast paths ${fast_paths}: the message does not name \"${text}\": ${flat}")
        endif()
    endforeach()
endforeach()

if(failures)
    message(FATAL_ERROR "The render layer's JUCE version gate:${failures}")
endif()
