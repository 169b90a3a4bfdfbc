# The installed layout (GNUInstallDirs, relocatable: the executable finds its resources at
# ../share/kivo and its access helper at ../libexec/kivo from its own location):
#   bin/kivo
#   lib/<multiarch>/kivo/        kivo-settings-ui.so (the windows, loaded on their first opening),
#                                kivo-feed-fetch.so (the update fetcher, loaded on the first fetch)
#   share/kivo/                  Sounds/, icons/, demo.jsonl, help/, udev/, kwin/ (the KWin
#                                script that tells Kivo the focus; installed for the user only
#                                when asked)
#   share/applications/          io.kivo.Kivo.desktop
#   share/metainfo/              io.kivo.Kivo.metainfo.xml
#   share/dbus-1/interfaces/     io.kivo.Kivo.xml (the session-bus control interface)
#   share/icons/hicolor/         the application icon and the symbolic tray icon
#   share/man/man1/              kivo.1.gz
#   share/doc/kivo/              copyright, changelog.Debian.gz
include(GNUInstallDirs)

# The maker and home page of the AppStream description and the package: the About window's
# values (cmake/KivoAboutContent.cmake), so both say the same.
set(KIVO_MAKER_NAME "${KIVO_ABOUT_MAKER}")
set(KIVO_HOMEPAGE_URL "${KIVO_ABOUT_PRODUCT_ADDRESS}")
string(TIMESTAMP KIVO_RELEASE_DATE "%Y-%m-%d" UTC)
set(KIVO_RELEASE_DATE "${KIVO_RELEASE_DATE}" CACHE STRING "Date of this release (AppStream)")

set(KIVO_SHARE_DIR "${CMAKE_INSTALL_DATADIR}/kivo")

foreach(folder Sounds icons help udev kwin)
    if(IS_DIRECTORY "${KIVO_RESOURCE_DIR}/${folder}")
        install(DIRECTORY "${KIVO_RESOURCE_DIR}/${folder}" DESTINATION "${KIVO_SHARE_DIR}")
    endif()
endforeach()
install(FILES "${KIVO_RESOURCE_DIR}/demo.jsonl" DESTINATION "${KIVO_SHARE_DIR}")

install(FILES "${KIVO_RESOURCE_DIR}/desktop/io.kivo.Kivo.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
configure_file("${KIVO_RESOURCE_DIR}/desktop/io.kivo.Kivo.metainfo.xml.in"
               "${CMAKE_BINARY_DIR}/share/metainfo/io.kivo.Kivo.metainfo.xml" @ONLY)
install(FILES "${CMAKE_BINARY_DIR}/share/metainfo/io.kivo.Kivo.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

# The introspection of io.kivo.Kivo, for D-Bus tools and bindings.
install(FILES "${KIVO_RESOURCE_DIR}/dbus/io.kivo.Kivo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/dbus-1/interfaces")

install(FILES "${KIVO_RESOURCE_DIR}/icons/LumroLogo.svg"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
        RENAME io.kivo.Kivo.svg)
install(FILES "${KIVO_RESOURCE_DIR}/icons/LumroLogo.png"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps"
        RENAME io.kivo.Kivo.png)
install(FILES "${KIVO_RESOURCE_DIR}/icons/MenuBarIcon-symbolic.svg"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/symbolic/apps"
        RENAME io.kivo.Kivo-symbolic.svg)

# Debian wants manual pages and changelogs compressed, without a timestamp (-n) so the
# package is reproducible.
find_program(KIVO_GZIP gzip REQUIRED)
set(KIVO_DOC_BUILD_DIR "${CMAKE_BINARY_DIR}/packaging")
add_custom_command(
    OUTPUT "${KIVO_DOC_BUILD_DIR}/kivo.1.gz"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${KIVO_DOC_BUILD_DIR}"
    COMMAND "${KIVO_GZIP}" -9nc "${CMAKE_SOURCE_DIR}/docs/man/kivo.1" > "${KIVO_DOC_BUILD_DIR}/kivo.1.gz"
    DEPENDS "${CMAKE_SOURCE_DIR}/docs/man/kivo.1"
    VERBATIM)
add_custom_command(
    OUTPUT "${KIVO_DOC_BUILD_DIR}/changelog.Debian.gz"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${KIVO_DOC_BUILD_DIR}"
    COMMAND "${KIVO_GZIP}" -9nc "${CMAKE_SOURCE_DIR}/packaging/debian/changelog" > "${KIVO_DOC_BUILD_DIR}/changelog.Debian.gz"
    DEPENDS "${CMAKE_SOURCE_DIR}/packaging/debian/changelog"
    VERBATIM)
add_custom_target(kivo_docs ALL DEPENDS "${KIVO_DOC_BUILD_DIR}/kivo.1.gz"
                                        "${KIVO_DOC_BUILD_DIR}/changelog.Debian.gz")
install(FILES "${KIVO_DOC_BUILD_DIR}/kivo.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${CMAKE_SOURCE_DIR}/packaging/debian/copyright"
              "${KIVO_DOC_BUILD_DIR}/changelog.Debian.gz"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/kivo")
install(FILES "${CMAKE_SOURCE_DIR}/packaging/debian/lintian-overrides"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides" RENAME kivo)
