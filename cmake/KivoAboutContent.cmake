# Who makes Kivo and where it lives on the web, written once: the About window shows these
# values (src/settings_ui), and the AppStream metainfo and the package's vendor and home page
# take theirs from them (KivoInstall.cmake, KivoPackaging.cmake).
set(KIVO_ABOUT_MAKER "The Kivo Project" CACHE STRING "Maker's name (About window, AppStream, package)")
set(KIVO_ABOUT_DEVELOPERS "Kivo contributors" CACHE STRING
    "Developers' names in the About window, one per list element")
set(KIVO_ABOUT_MAKER_ADDRESS "https://kivo.io" CACHE STRING "Maker's web address")
set(KIVO_ABOUT_MAKER_TEXT "kivo.io" CACHE STRING "Display text of the maker's web address")
set(KIVO_ABOUT_PRODUCT_ADDRESS "https://kivo.io/app" CACHE STRING
    "Kivo's web address (About window; the home page in AppStream and the package)")
set(KIVO_ABOUT_PRODUCT_TEXT "kivo.io/app" CACHE STRING "Display text of Kivo's web address")
# No licence is named here: the package's copyright file says which one applies.
set(KIVO_ABOUT_FOOTER "Made for a tactile desktop." CACHE STRING "Footer line of the About window")
# A build directory configured before keeps the earlier default, which named a licence.
if(KIVO_ABOUT_FOOTER STREQUAL "Free software for a tactile desktop.")
    set_property(CACHE KIVO_ABOUT_FOOTER PROPERTY VALUE "Made for a tactile desktop.")
endif()
