# Use ccache when it is installed: rebuilding JUCE's modules dominates build time.
find_program(BRIMVATTER_CCACHE ccache)
if(BRIMVATTER_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER "${BRIMVATTER_CCACHE}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${BRIMVATTER_CCACHE}")
endif()
