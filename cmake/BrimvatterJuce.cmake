# JUCE for our own targets, set up once.
#
# JUCE's modules are INTERFACE libraries whose sources compile into every target that links
# them, and their module dependencies come along. So our libraries (engine, processor, editor)
# never link a module: they compile only our code, against the modules' headers and the one
# set of settings below. JUCE's sources are compiled by the plug-in's shared code
# (juce_add_plugin, with the plug-in's own definitions) and by the one runtime library at the
# end, which every tool, test and benchmark links; where the plug-in is built, the runtime takes
# the plug-in's objects of every module that reads none of its definitions and compiles only the
# others (brimvatter_add_juce_runtime). The plug-in and the runtime never end up in one binary,
# so no JUCE symbol is defined twice.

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
# JUCE's recommended optimisation comes after a target's own flags, so a target that sets its own
# (the BRIMVATTER_OPTIMIZATION property, tests/CMakeLists.txt) goes without it.
target_link_libraries(brimvatter_juce_settings INTERFACE
    $<$<STREQUAL:$<TARGET_PROPERTY:BRIMVATTER_OPTIMIZATION>,>:juce::juce_recommended_config_flags>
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
# modules (`headers`, one of the two targets above) for their users:
#   brimvatter_add_juce_runtime(<target> <headers> MODULES <module>... [PLUGIN <shared code>])
# The modules are linked privately, so their sources compile here and nowhere downstream; what
# the executables need to link (system libraries, codecs) still reaches them.
# With PLUGIN (the plug-in's shared code, built in the same folder), the runtime takes the JUCE
# objects the plug-in compiled instead of compiling them a second time. They differ from the
# runtime's own by the plug-in's definitions (JucePlugin_*, JUCE_SHARED_CODE,
# JUCE_STANDALONE_APPLICATION, the plug-in client's module flag), the renderer's
# BRIMVATTER_RENDERER_INTERNALS and hidden visibility. On Linux only juce_audio_processors reads
# any of them (the wrapper type, the host type; the runtime hosts VST3 plug-ins besides), so
# that module is compiled here; elsewhere the windowing, accessibility and audio device code
# read them too, and the runtime compiles every module itself.
function(brimvatter_add_juce_runtime target headers)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "PLUGIN" "MODULES")
    # $<LINK_ONLY:module> below links a module's libraries without compiling its sources.
    cmake_policy(SET CMP0131 NEW)
    add_library(${target} STATIC)
    target_link_libraries(${target} PUBLIC ${headers} PRIVATE brimvatter::codecs)
    if(arg_PLUGIN AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
        set(own juce_audio_processors)
        foreach(module IN LISTS own)
            get_target_property(sources ${module} INTERFACE_SOURCES)
            target_sources(${target} PRIVATE ${sources})
        endforeach()
        # Every other module the plug-in compiled (the dependencies of `MODULES` among them),
        # told apart by the module folder in its objects' paths.
        list(JOIN own "|" own)
        target_sources(${target} PRIVATE
            "$<FILTER:$<FILTER:$<TARGET_OBJECTS:${arg_PLUGIN}>,INCLUDE,/modules/juce_[a-z0-9_]+/>,EXCLUDE,/modules/(${own})/>")
        # Only what the modules link (system libraries), not their sources.
        foreach(module IN LISTS arg_MODULES)
            target_link_libraries(${target} PRIVATE "$<LINK_ONLY:${module}>")
        endforeach()
    else()
        target_link_libraries(${target} PRIVATE ${arg_MODULES})
    endif()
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
