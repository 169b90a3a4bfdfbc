# kivo_warnings(target): the project's warning set; errors unless KIVO_WERROR is off.
function(kivo_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wnon-virtual-dtor
                                             -Wold-style-cast -Wimplicit-fallthrough)
    if(KIVO_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
        # GCC 12 at -O3 (the package build) reports -Wrestrict on plain std::string
        # concatenation ("x" + str) inside libstdc++'s own inlined code, a known false positive
        # fixed in GCC 13; it stays a warning there instead of failing the build.
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
            target_compile_options(${target} PRIVATE -Wno-error=restrict)
        endif()
    endif()
endfunction()
