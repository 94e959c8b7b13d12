# -DBRIMVATTER_SANITIZE=address|undefined|thread instruments every target.
if(BRIMVATTER_SANITIZE)
    set(flags "-fsanitize=${BRIMVATTER_SANITIZE}" -fno-omit-frame-pointer)
    if(BRIMVATTER_SANITIZE STREQUAL "undefined")
        list(APPEND flags -fno-sanitize-recover=undefined)
    endif()
    add_compile_options(${flags})
    add_link_options("-fsanitize=${BRIMVATTER_SANITIZE}")
endif()
