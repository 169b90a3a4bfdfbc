# Where the input-access helper lives, for the helper's own target, the polkit actions that name
# it and the application that runs it. Installed: <libexecdir>/kivo/kivo-input-access; the build
# tree mirrors that layout beside bin/, so both find it at the same path relative to bin/kivo.
include(GNUInstallDirs)
set(KIVO_INSTALL_HELPER_DIR "${CMAKE_INSTALL_LIBEXECDIR}/kivo")
set(KIVO_INSTALLED_HELPER "${CMAKE_INSTALL_FULL_LIBEXECDIR}/kivo/kivo-input-access")
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBEXECDIR}")
    set(KIVO_BUILD_HELPER_DIR "${CMAKE_BINARY_DIR}/libexec/kivo")
else()
    set(KIVO_BUILD_HELPER_DIR "${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_LIBEXECDIR}/kivo")
endif()
set(KIVO_BUILD_HELPER "${KIVO_BUILD_HELPER_DIR}/kivo-input-access")
file(RELATIVE_PATH KIVO_HELPER_FROM_BINDIR "${CMAKE_INSTALL_FULL_BINDIR}" "${KIVO_INSTALLED_HELPER}")
