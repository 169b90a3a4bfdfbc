# kivo_host_settings_ui_module(target): makes the executable `target` a host of the windows'
# module (kivo-settings-ui.so). The module carries only the windows' own code; every symbol of
# the core, the application and the translations it uses is left undefined and bound, when the
# host loads it, to the host's one copy, so every static, every catalogue resource and every
# type's identity exists once per process.
#
# For that the host
#   - exports its symbols to modules it loads (ENABLE_EXPORTS: the dynamic symbol table holds
#     them), and
#   - carries the whole of the core, the application and the translations, not just what its
#     own code reaches: the windows use parts of them the host itself does not (option lists,
#     the pack library's signals), and a symbol the host lacks makes the module fail to load.
# tests/scripts/settings_ui_module_symbols_test.sh checks both against the built module.
#
# The three archives are linked whole by linker options rather than by CMake's WHOLE_ARCHIVE
# feature, which refuses a library that also reaches the target without it (kivo_app brings the
# core); members already taken whole are not taken again where the archives reappear.
function(kivo_host_settings_ui_module target)
    set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
    target_link_libraries(${target} PRIVATE kivo_core kivo_app kivo_translations)
    target_link_options(${target} PRIVATE
        "LINKER:--whole-archive"
        "$<TARGET_FILE:kivo_core>" "$<TARGET_FILE:kivo_app>" "$<TARGET_FILE:kivo_translations>"
        "LINKER:--no-whole-archive")
endfunction()
