# Locates JUCE 8. Pass -DBRIMVATTER_JUCE_DIR=<folder> to use a checkout of your own
# (the only way on Windows and macOS; apply the patches in scripts/juce-patches/ to it); on
# Debian the fetch script brings Debian's source package into a cache folder outside the work
# tree, applies those patches to a copy and reuses both.
set(BRIMVATTER_JUCE_DIR "" CACHE PATH "Folder holding JUCE 8's CMakeLists.txt")

# The patches are part of the build's input: a changed patch configures again and the fetch
# script names another folder.
file(GLOB brimvatter_juce_patches CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/scripts/juce-patches/*.patch")

# A folder the fetch script made (named so by older configures too) is asked for again.
if(BRIMVATTER_JUCE_DIR MATCHES "/brimvatter/juce-8\\.0\\.[0-9]+")
    set(BRIMVATTER_JUCE_DIR_FETCHED ON CACHE INTERNAL "BRIMVATTER_JUCE_DIR comes from the fetch script")
endif()
if(NOT BRIMVATTER_JUCE_DIR OR BRIMVATTER_JUCE_DIR_FETCHED)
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
        set(BRIMVATTER_JUCE_DIR_FETCHED ON CACHE INTERNAL "BRIMVATTER_JUCE_DIR comes from the fetch script")
    else()
        message(FATAL_ERROR "Set BRIMVATTER_JUCE_DIR to a JUCE 8 checkout")
    endif()
endif()

if(NOT EXISTS "${BRIMVATTER_JUCE_DIR}/CMakeLists.txt")
    message(FATAL_ERROR "BRIMVATTER_JUCE_DIR (${BRIMVATTER_JUCE_DIR}) holds no JUCE project")
endif()
message(STATUS "JUCE: ${BRIMVATTER_JUCE_DIR}")
