# A lower layer of the editor must not include a header of a layer above it. Include folders
# alone cannot hold that line: every layer names its headers from the repository's root, where
# the folders above it are in reach too. So the #include lines of the lower layer's files are
# read, and one that names a folder above it stops the build with the file and the line.
#
# Used in two ways:
#   include(LayerIncludes) and brimvatter_check_layer_includes(<folder> <forbidden>...): checks
#     while configuring;
#   cmake -DBRIMVATTER_LAYER_FOLDER=<folder> -DBRIMVATTER_LAYER_FORBIDDEN=<a,b>
#         -DBRIMVATTER_LAYER_STAMP=<file> -P LayerIncludes.cmake: the same check as a build step,
#     which touches the stamp file when it passes (brimvatter_enforce_layer_includes sets it up).
# A forbidden folder is named by its path from the repository's root ("editor"); an include of
# it is caught written from the root ("editor/X.h"), climbing ("../../editor/X.h") or in angle
# brackets.

function(brimvatter_check_layer_includes folder)
    set(forbidden ${ARGN})
    file(GLOB_RECURSE files "${folder}/*.h" "${folder}/*.hpp" "${folder}/*.cpp")
    set(violations "")
    foreach(file IN LISTS files)
        file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
        foreach(line IN LISTS includes)
            foreach(above IN LISTS forbidden)
                if(line MATCHES "[\"<]([^\">]*/)?${above}/")
                    string(STRIP "${line}" line)
                    string(APPEND violations "\n  ${file}: ${line}")
                endif()
            endforeach()
        endforeach()
    endforeach()
    if(violations)
        list(JOIN forbidden ", " above_names)
        message(FATAL_ERROR "A file below ${folder} includes a header of ${above_names}, a layer above it; "
                            "move what it needs down into ${folder}:${violations}")
    endif()
endfunction()

# Checks <folder> while configuring and again before <target> is built whenever a file below
# it changes, so an include added later fails the next build, not only the next configure.
function(brimvatter_enforce_layer_includes target folder)
    set(forbidden ${ARGN})
    brimvatter_check_layer_includes("${folder}" ${forbidden})

    file(GLOB_RECURSE files CONFIGURE_DEPENDS "${folder}/*.h" "${folder}/*.hpp" "${folder}/*.cpp")
    # One check per folder: a target may hold several layers (ui/ and ui/render/ below it).
    file(RELATIVE_PATH name "${PROJECT_SOURCE_DIR}" "${folder}")
    string(MAKE_C_IDENTIFIER "${target}_${name}" check)
    set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${check}-layer-includes.stamp")
    string(REPLACE ";" "," forbidden_arg "${forbidden}")
    add_custom_command(OUTPUT "${stamp}"
        COMMAND "${CMAKE_COMMAND}" "-DBRIMVATTER_LAYER_FOLDER=${folder}"
                "-DBRIMVATTER_LAYER_FORBIDDEN=${forbidden_arg}" "-DBRIMVATTER_LAYER_STAMP=${stamp}"
                -P "${CMAKE_CURRENT_FUNCTION_LIST_FILE}"
        DEPENDS ${files} "${CMAKE_CURRENT_FUNCTION_LIST_FILE}"
        COMMENT "Checking that ${folder} includes nothing of ${forbidden_arg}"
        VERBATIM)
    add_custom_target(${check}_layer_includes DEPENDS "${stamp}")
    add_dependencies(${target} ${check}_layer_includes)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED BRIMVATTER_LAYER_FOLDER)
    string(REPLACE "," ";" forbidden "${BRIMVATTER_LAYER_FORBIDDEN}")
    brimvatter_check_layer_includes("${BRIMVATTER_LAYER_FOLDER}" ${forbidden})
    file(TOUCH "${BRIMVATTER_LAYER_STAMP}")
endif()
