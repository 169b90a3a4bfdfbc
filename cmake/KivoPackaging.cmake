# The Debian package (`cpack -G DEB` in a build configured with the "package" preset). Depends
# come from the shared libraries the binaries link (dpkg-shlibdeps) and from the QML modules the
# windows import, which no library dependency names (KivoPackagingDepends.cmake, run by cpack);
# the sound server and the polkit agent are recommended, since Kivo runs without them
# (silently, or without the grant); so are the certificate authorities, without which an https
# update check cannot succeed.
set(CPACK_PACKAGE_NAME "kivo")
set(CPACK_PACKAGE_VENDOR "${KIVO_MAKER_NAME}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tactile sound feedback for scrolling, typing and clicks")
set(CPACK_PACKAGE_HOMEPAGE_URL "${KIVO_HOMEPAGE_URL}")
set(CPACK_PACKAGE_CONTACT "The Kivo developers <packages@kivo.io>")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")

set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "sound")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The authentication agent is the virtual package every desktop's agent provides (GNOME Shell,
# KDE's, LXQt's and MATE's agents, lxpolkit, policykit-1-gnome): a desktop that has one pulls in
# nothing more, where naming KDE's agent first pulled its 105 MB into an XFCE session. Where no
# agent is installed, the small GTK agent named first is what apt takes: the virtual package
# alone would be resolved to whichever provider apt meets first (ukui-polkit, 235 MiB more on a
# fresh Debian 12 root than policykit-1-gnome).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "pipewire-pulse | pulseaudio, polkitd, pkexec, ca-certificates, policykit-1-gnome | polkit-1-auth-agent")
# The libpulse output asks RealtimeKit for a real-time sound thread where the desktop runs it.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "rtkit")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Kivo gives the whole desktop a tactile feel. Scrolling becomes detents:
clicks spaced by distance like the notches of a real wheel, denser and
quieter as the scroll speeds up. Key presses, mouse clicks, left-button
drags and three-finger touchpad swipes each answer with a short sound,
and with a haptic pulse where the touchpad has an actuator.

Kivo lives in the tray and reads only the timing, distance and kind of
input events, never what is typed.")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${CMAKE_SOURCE_DIR}/packaging/debian/postrm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_DEBIAN_COMPRESSION_TYPE "xz")

# What KivoPackagingDepends.cmake needs when cpack runs it.
# The system's Python (scripts/debian-packages.txt), not one a user's PATH puts first.
find_program(KIVO_PYTHON3 python3 PATHS /usr/bin /bin NO_DEFAULT_PATH REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Qml QmlTools)
get_target_property(CPACK_KIVO_QMLIMPORTSCANNER Qt6::qmlimportscanner LOCATION)
set(CPACK_KIVO_PYTHON "${KIVO_PYTHON3}")
set(CPACK_KIVO_QML_DEPENDS_SCRIPT "${CMAKE_SOURCE_DIR}/scripts/qml-package-depends.py")
set(CPACK_KIVO_QT_QML_DIR "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_QML}")
set(CPACK_KIVO_QML_SOURCE_DIR "${CMAKE_SOURCE_DIR}/src/settings_ui/qml")
# The Controls style the windows set from C++ (SettingsUiWindows.cpp), which no import names.
set(CPACK_KIVO_QML_STYLE_MODULE "QtQuick.Controls.Fusion")
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_SOURCE_DIR}/cmake/KivoPackagingDepends.cmake")

set(CPACK_GENERATOR "DEB")
include(CPack)
