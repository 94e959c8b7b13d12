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

# JUCE configures its helper tool in a build folder of its own (juce/tools), which keeps the
# JUCE tree it was first configured from: once the tree changes (a patch added or changed), that
# folder refuses to configure again ("does not match the source"), so it is made anew.
set(brimvatter_juce_tools_cache "${CMAKE_BINARY_DIR}/juce/tools/CMakeCache.txt")
if(EXISTS "${brimvatter_juce_tools_cache}")
    file(STRINGS "${brimvatter_juce_tools_cache}" brimvatter_juce_tools_home REGEX "^CMAKE_HOME_DIRECTORY:")
    string(REGEX REPLACE "^CMAKE_HOME_DIRECTORY:[A-Z]+=" "" brimvatter_juce_tools_home "${brimvatter_juce_tools_home}")
    get_filename_component(brimvatter_juce_real "${BRIMVATTER_JUCE_DIR}" REALPATH)
    get_filename_component(brimvatter_juce_tools_real "${brimvatter_juce_tools_home}" REALPATH)
    if(NOT brimvatter_juce_tools_real STREQUAL brimvatter_juce_real)
        message(STATUS "JUCE's tree changed: its helper tool's build folder is made anew")
        file(REMOVE_RECURSE "${CMAKE_BINARY_DIR}/juce/tools")
    endif()
endif()
