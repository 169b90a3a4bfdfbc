# Applies KIVO_SANITIZE to every target of the build.
if(KIVO_SANITIZE)
    string(REPLACE ";" "," _kivo_san "${KIVO_SANITIZE}")
    add_compile_options(-fsanitize=${_kivo_san} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${_kivo_san})
    if("thread" IN_LIST KIVO_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # GCC warns that ThreadSanitizer does not model std::atomic_thread_fence, which Qt's
        # headers use; our own code uses no fences, and the warning would fail every Qt target.
        add_compile_options(-Wno-tsan)
    endif()
endif()
