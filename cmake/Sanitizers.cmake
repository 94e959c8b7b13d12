# -DBRIMVATTER_SANITIZE=<list> instruments every target. The list is one or more of address,
# undefined and thread joined by commas, e.g. "address,undefined"; thread goes alone.
# Undefined behaviour stops the program at the first report instead of going on.
if(BRIMVATTER_SANITIZE)
    string(REPLACE "," ";" brimvatter_sanitizers "${BRIMVATTER_SANITIZE}")
    foreach(sanitizer IN LISTS brimvatter_sanitizers)
        if(NOT sanitizer MATCHES "^(address|undefined|thread)$")
            message(FATAL_ERROR "BRIMVATTER_SANITIZE: unknown sanitizer '${sanitizer}' (address, undefined, thread)")
        endif()
    endforeach()
    if("thread" IN_LIST brimvatter_sanitizers AND "address" IN_LIST brimvatter_sanitizers)
        message(FATAL_ERROR "BRIMVATTER_SANITIZE: thread cannot be combined with address")
    endif()

    set(flags "-fsanitize=${BRIMVATTER_SANITIZE}" -fno-omit-frame-pointer)
    if("undefined" IN_LIST brimvatter_sanitizers)
        list(APPEND flags -fno-sanitize-recover=undefined)
    endif()
    add_compile_options(${flags})
    add_link_options("-fsanitize=${BRIMVATTER_SANITIZE}")
    message(STATUS "Sanitizers: ${BRIMVATTER_SANITIZE}")
endif()
