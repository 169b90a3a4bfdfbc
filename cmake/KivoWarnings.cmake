# kivo_warnings(target): the project's warning set; errors unless KIVO_WERROR is off.
function(kivo_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wnon-virtual-dtor
                                             -Wold-style-cast -Wimplicit-fallthrough)
    if(KIVO_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
