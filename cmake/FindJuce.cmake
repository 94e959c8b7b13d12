# Locates JUCE 8. Pass -DBRIMVATTER_JUCE_DIR=<folder> to use a checkout of your own
# (the only way on Windows and macOS); on Debian the fetch script brings Debian's
# source package into a cache folder outside the work tree and reuses it.
set(BRIMVATTER_JUCE_DIR "" CACHE PATH "Folder holding JUCE 8's CMakeLists.txt")

if(NOT BRIMVATTER_JUCE_DIR)
    if(CMAKE_HOST_UNIX AND NOT APPLE)
        execute_process(
            COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/scripts/fetch-juce.sh"
            OUTPUT_VARIABLE juce_dir
            OUTPUT_STRIP_TRAILING_WHITESPACE
            RESULT_VARIABLE juce_result)
        if(NOT juce_result EQUAL 0 OR NOT juce_dir)
            message(FATAL_ERROR "Could not fetch JUCE; run scripts/install-deps.sh first")
        endif()
        set(BRIMVATTER_JUCE_DIR "${juce_dir}" CACHE PATH "Folder holding JUCE 8's CMakeLists.txt" FORCE)
    else()
        message(FATAL_ERROR "Set BRIMVATTER_JUCE_DIR to a JUCE 8 checkout")
    endif()
endif()

if(NOT EXISTS "${BRIMVATTER_JUCE_DIR}/CMakeLists.txt")
    message(FATAL_ERROR "BRIMVATTER_JUCE_DIR (${BRIMVATTER_JUCE_DIR}) holds no JUCE project")
endif()
message(STATUS "JUCE: ${BRIMVATTER_JUCE_DIR}")
