# ui/render/ draws straight on JUCE's software renderer where it is the target: it reads the
# renderer's protected state stack, its clip region types and fills its edge tables. None of
# that is JUCE's public interface; it changes between versions without notice, and the layer was
# checked against one version only. On any other the build stops, unless the fast paths are
# left out (BRIMVATTER_RENDERER_FAST_PATHS=OFF): then nothing reaches into the renderer and every
# view draws through plain juce::Graphics calls, as it does on the targets that are not the
# software renderer (CoreGraphics, Direct2D). The editor looks the same within a level or two
# (tests/editor/editor/GoldenPictureTests.cpp, SameWithTheFastPathsOff) and costs more per tick.
# After checking another version (the editor and golden picture tests with the fast paths on,
# the internals named in ui/render/SoftwareRendererState.h), change the version below.
#
# Used in two ways:
#   include(RendererFastPaths) and brimvatter_check_renderer_fast_paths(<juce folder> <on>):
#     checks while configuring;
#   cmake -DBRIMVATTER_JUCE_DIR=<folder> -DBRIMVATTER_RENDERER_FAST_PATHS=<ON|OFF>
#         -P RendererFastPaths.cmake: the same check alone (its test).

set(BRIMVATTER_RENDERER_CHECKED_JUCE 8.0.6)

# The version JUCE's headers declare (juce_core/system/juce_StandardHeader.h), into out.
function(brimvatter_juce_version juce_dir out)
    set(header "${juce_dir}/modules/juce_core/system/juce_StandardHeader.h")
    if(NOT EXISTS "${header}")
        message(FATAL_ERROR "Cannot read JUCE's version: ${header} does not exist")
    endif()
    file(STRINGS "${header}" lines REGEX "^[ \t]*#[ \t]*define[ \t]+JUCE_(MAJOR_VERSION|MINOR_VERSION|BUILDNUMBER)[ \t]")
    foreach(part MAJOR_VERSION MINOR_VERSION BUILDNUMBER)
        set(${part} "")
        foreach(line IN LISTS lines)
            if(line MATCHES "JUCE_${part}[ \t]+([0-9]+)")
                set(${part} "${CMAKE_MATCH_1}")
            endif()
        endforeach()
        if(${part} STREQUAL "")
            message(FATAL_ERROR "Cannot read JUCE's version: ${header} defines no JUCE_${part}")
        endif()
    endforeach()
    set(${out} "${MAJOR_VERSION}.${MINOR_VERSION}.${BUILDNUMBER}" PARENT_SCOPE)
endfunction()

function(brimvatter_check_renderer_fast_paths juce_dir fast_paths)
    brimvatter_juce_version("${juce_dir}" version)
    if(fast_paths AND NOT version VERSION_EQUAL BRIMVATTER_RENDERER_CHECKED_JUCE)
        message(FATAL_ERROR
            "JUCE ${version} (${juce_dir}): the render layer (ui/render/) reaches into JUCE's software "
            "renderer (its protected state stack, clip regions and edge tables) and was checked against "
            "JUCE ${BRIMVATTER_RENDERER_CHECKED_JUCE} only. Build with JUCE ${BRIMVATTER_RENDERER_CHECKED_JUCE}, "
            "or configure with -DBRIMVATTER_RENDERER_FAST_PATHS=OFF: every view then draws through plain "
            "juce::Graphics calls, as on macOS and Windows: the same looks within a level or two (the XY "
            "trace's anti-aliasing differs more), at a higher cost per paint.")
    endif()
    if(fast_paths)
        message(STATUS "Render layer: fast paths on JUCE ${version}'s software renderer")
    else()
        message(STATUS "Render layer: fast paths left out, JUCE ${version}'s renderer is drawn on through juce::Graphics only")
    endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED BRIMVATTER_JUCE_DIR)
    brimvatter_check_renderer_fast_paths("${BRIMVATTER_JUCE_DIR}" "${BRIMVATTER_RENDERER_FAST_PATHS}")
endif()
