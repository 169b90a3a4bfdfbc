# Where the settings-UI module lives: <libdir>/kivo/kivo-settings-ui.so, installed and in the
# build tree alike, so the application finds it at one path relative to bin/kivo.
include(GNUInstallDirs)
set(KIVO_INSTALL_MODULE_DIR "${CMAKE_INSTALL_LIBDIR}/kivo")
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
    set(KIVO_BUILD_MODULE_DIR "${CMAKE_BINARY_DIR}/lib/kivo")
else()
    set(KIVO_BUILD_MODULE_DIR "${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_LIBDIR}/kivo")
endif()
file(RELATIVE_PATH KIVO_SETTINGS_UI_MODULE_FROM_BINDIR "${CMAKE_INSTALL_FULL_BINDIR}"
     "${CMAKE_INSTALL_FULL_LIBDIR}/kivo/kivo-settings-ui.so")
# What the module and the application that loads it must agree on.
set(KIVO_SETTINGS_UI_MODULE_VERSION "${PROJECT_VERSION}+${KIVO_BUILD_NUMBER}")

# The update-fetch module (app/updates/ModuleFeedFetcher) sits beside it:
# <libdir>/kivo/kivo-feed-fetch.so.
file(RELATIVE_PATH KIVO_FEED_FETCH_MODULE_FROM_BINDIR "${CMAKE_INSTALL_FULL_BINDIR}"
     "${CMAKE_INSTALL_FULL_LIBDIR}/kivo/kivo-feed-fetch.so")
