# JUCE for our own targets, set up once.
#
# JUCE's modules are INTERFACE libraries whose sources compile into every target that links
# them, and their module dependencies come along. So our libraries (engine, processor, editor)
# never link a module: they compile only our code, against the modules' headers and the one
# set of settings below. JUCE's sources are compiled by the final targets: the plug-in's shared
# code (juce_add_plugin), the headless host, and, for the tests and benchmarks, the two
# runtime libraries at the end, each built once per build folder. No two of these ever end up
# in one binary, so no JUCE symbol is defined twice.

# The settings every target of ours compiles with, ours and JUCE's sources alike. Modal loops
# stay unused by the plug-in's own code (its dialogs and menus are asynchronous); they are
# compiled in so that the editor tests can run the message loop.
add_library(brimvatter_juce_settings INTERFACE)
target_compile_definitions(brimvatter_juce_settings INTERFACE
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_USE_FLAC=1
    JUCE_USE_OGGVORBIS=1)
target_link_libraries(brimvatter_juce_settings INTERFACE
    juce::juce_recommended_config_flags
    juce::juce_recommended_warning_flags)

# The modules the engine uses, and the ones the processor and the editor use besides.
set(BRIMVATTER_ENGINE_JUCE_MODULES juce::juce_core juce::juce_audio_basics juce::juce_dsp)
set(BRIMVATTER_JUCE_MODULES
    ${BRIMVATTER_ENGINE_JUCE_MODULES}
    juce::juce_audio_formats
    juce::juce_audio_processors
    juce::juce_audio_devices
    juce::juce_audio_utils
    juce::juce_gui_extra)

# Headers only: the include folders and definitions of `modules` and their dependencies,
# without their sources.
function(brimvatter_juce_headers target)
    foreach(module IN LISTS ARGN)
        target_include_directories(${target} INTERFACE
            $<TARGET_PROPERTY:${module},INTERFACE_INCLUDE_DIRECTORIES>)
        target_compile_definitions(${target} INTERFACE
            $<TARGET_PROPERTY:${module},INTERFACE_COMPILE_DEFINITIONS>)
    endforeach()
    target_link_libraries(${target} INTERFACE brimvatter_juce_settings)
endfunction()

add_library(brimvatter_engine_juce_headers INTERFACE)
brimvatter_juce_headers(brimvatter_engine_juce_headers ${BRIMVATTER_ENGINE_JUCE_MODULES})
add_library(brimvatter_juce_headers INTERFACE)
brimvatter_juce_headers(brimvatter_juce_headers ${BRIMVATTER_JUCE_MODULES})

# JUCE's compiled code for the test and benchmark executables, with the headers of the same
# modules (`headers`, one of the two targets above) for their users. The modules are linked
# privately, so their sources compile here and nowhere downstream; what the executables need
# to link (system libraries, codecs) still reaches them.
function(brimvatter_add_juce_runtime target headers)
    add_library(${target} STATIC)
    target_link_libraries(${target} PUBLIC ${headers} PRIVATE ${ARGN} brimvatter::codecs)
    # What juce_add_plugin and the other juce_add_* functions link for JUCE's image code.
    if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
        target_link_libraries(${target} PRIVATE juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    endif()
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()
