# JUCE for our own targets, set up once.
#
# JUCE's modules are INTERFACE libraries whose sources compile into every target that links
# them, and their module dependencies come along. So our libraries (engine, processor, editor)
# never link a module: they compile only our code, against the modules' headers and the one
# set of settings below. JUCE's sources are compiled twice per build folder at most: by the
# plug-in's shared code (juce_add_plugin, with the plug-in's own definitions) and by the one
# runtime library at the end, which every tool, test and benchmark links. No two of these ever
# end up in one binary, so no JUCE symbol is defined twice.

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

# JUCE's compiled code for the tools, tests and benchmarks, with the headers of the same
# modules (`headers`, one of the two targets above) for their users. The modules are linked
# privately, so their sources compile here and nowhere downstream; what the executables need
# to link (system libraries, codecs) still reaches them.
function(brimvatter_add_juce_runtime target headers)
    add_library(${target} STATIC)
    target_link_libraries(${target} PUBLIC ${headers} PRIVATE ${ARGN} brimvatter::codecs)
    # What juce_add_plugin and the other juce_add_* functions link for JUCE's image code, set up
    # by JUCE's CMake helpers; here, the same way, when only its modules are (JUCE_MODULES_ONLY).
    if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
        _juce_create_pkgconfig_target(JUCE_IMG_LINUX_DEPS libpng libjpeg)
    endif()
    if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
        target_link_libraries(${target} PRIVATE juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    endif()
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# The same runtime for users that may see only some modules' headers (the engine tests, `headers`
# being the engine's): they compile against those headers alone, so an include of a GUI header
# still fails there, and link the runtime's archive, from which the linker takes only the
# objects they use.
function(brimvatter_add_juce_runtime_view target headers runtime)
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${headers} $<LINK_ONLY:${runtime}>)
endfunction()

# With BRIMVATTER_UNITY_BUILD on, our libraries compile their sources in batches (one
# translation unit per few files): every file of ours includes much the same JUCE headers, whose
# parsing dominates its compile time, above all in the instrumented builds. JUCE's own sources
# are never batched (each module is one translation unit already), nor are the tests (their
# files each keep helpers of the same names, such as sizes and signals, in anonymous
# namespaces). Files batched together share one translation unit, so two files of one library
# must not define the same name in an anonymous namespace (or as static).
function(brimvatter_unity_build)
    if(BRIMVATTER_UNITY_BUILD)
        set_target_properties(${ARGN} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    endif()
endfunction()
