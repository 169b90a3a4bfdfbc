# Run by cpack (CPACK_PROJECT_CONFIG_FILE) while it makes the Debian package: adds to Depends
# the packages of every QML module the windows need, derived from the QML itself
# (scripts/qml-package-depends.py), so a module added to or dropped from the windows changes the
# package with it. dpkg-shlibdeps adds the libraries' packages beside them. A module whose
# package cannot be found fails the package build.
if(CPACK_GENERATOR STREQUAL "DEB")
    execute_process(
        COMMAND "${CPACK_KIVO_PYTHON}" "${CPACK_KIVO_QML_DEPENDS_SCRIPT}"
                --scanner "${CPACK_KIVO_QMLIMPORTSCANNER}"
                --import-path "${CPACK_KIVO_QT_QML_DIR}"
                --qml "${CPACK_KIVO_QML_SOURCE_DIR}"
                --also "${CPACK_KIVO_QML_STYLE_MODULE}"
        OUTPUT_VARIABLE kivo_qml_packages
        ERROR_VARIABLE kivo_qml_messages
        RESULT_VARIABLE kivo_qml_status
        OUTPUT_STRIP_TRAILING_WHITESPACE
        ERROR_STRIP_TRAILING_WHITESPACE)
    if(NOT kivo_qml_status EQUAL 0 OR kivo_qml_packages STREQUAL "")
        message(FATAL_ERROR "The QML modules of the windows have no package to depend on:\n"
                            "${kivo_qml_messages}")
    endif()
    if(kivo_qml_messages)
        message(STATUS "${kivo_qml_messages}")
    endif()
    message(STATUS "QML modules' packages: ${kivo_qml_packages}")
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "${kivo_qml_packages}")
endif()
