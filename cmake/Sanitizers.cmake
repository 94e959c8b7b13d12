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
        # A runtime suppression only works on a check that may recover, so the kinds that
        # tests/ubsan.supp names stay recoverable (UBSAN_OPTIONS=halt_on_error=1 still stops
        # at the first report it does not suppress); every other kind stops the program.
        set(BRIMVATTER_UBSAN_RECOVER "" CACHE STRING
            "UBSan check kinds that may recover (empty: the kinds tests/ubsan.supp names)")
        set(recover ${BRIMVATTER_UBSAN_RECOVER})
        if(NOT recover)
            file(STRINGS "${CMAKE_CURRENT_SOURCE_DIR}/tests/ubsan.supp" suppressions REGEX "^[a-z-]+:")
            foreach(line IN LISTS suppressions)
                string(REGEX REPLACE ":.*" "" kind "${line}")
                list(APPEND recover "${kind}")
            endforeach()
            list(REMOVE_DUPLICATES recover)
            set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/ubsan.supp")
        endif()
        list(APPEND flags -fno-sanitize-recover=undefined)
        if(recover)
            string(REPLACE ";" "," recover "${recover}")
            list(APPEND flags "-fsanitize-recover=${recover}")
            message(STATUS "UBSan checks that may recover (suppressible): ${recover}")
        endif()
    endif()
    add_compile_options(${flags})
    # Lets the slowest tests take a lighter load in any instrumented build (UBSan alone sets no
    # macro of its own).
    add_compile_definitions(BRIMVATTER_SANITIZED=1)
    if("address" IN_LIST brimvatter_sanitizers)
        # JUCE's leak counters and its assertions, both compiled out of builds without
        # debugging, come back in the AddressSanitizer build: every failed jassert (JUCE's and
        # ours) goes to juce::Logger, where the editor tests turn it into a failure, and a
        # leaked JUCE object is reported at exit. Every target takes them (the leak counters
        # change class layouts, so no object may be built without them).
        add_compile_definitions(JUCE_LOG_ASSERTIONS=1 JUCE_CHECK_MEMORY_LEAKS=1)
    endif()
    add_link_options("-fsanitize=${BRIMVATTER_SANITIZE}")
    message(STATUS "Sanitizers: ${BRIMVATTER_SANITIZE}")
endif()
