# Applies KIVO_SANITIZE to every target of the build.
if(KIVO_SANITIZE)
    string(REPLACE ";" "," _kivo_san "${KIVO_SANITIZE}")
    add_compile_options(-fsanitize=${_kivo_san} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${_kivo_san})
endif()
