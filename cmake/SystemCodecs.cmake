# Debian's JUCE leaves out its bundled FLAC and Ogg-Vorbis code, so the codecs
# come from the system. Elsewhere JUCE compiles its own copies and this is empty.
add_library(brimvatter_codecs INTERFACE)
add_library(brimvatter::codecs ALIAS brimvatter_codecs)
if(UNIX AND NOT APPLE)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(BRIMVATTER_CODECS REQUIRED IMPORTED_TARGET flac vorbisfile vorbisenc vorbis ogg)
    target_link_libraries(brimvatter_codecs INTERFACE PkgConfig::BRIMVATTER_CODECS)
endif()
