# kivo_include_root(target PUBLIC|PRIVATE|INTERFACE folder...): puts on `target`'s include path
# an include root that holds only the named folders of src/, so every file spells its includes
# from src/ as before ("core/ports/Clock.h", "platform/linux/audio/PulseAudioOutput.h") but
# sees only the folders of the libraries it links. The floors follow from the link graph: the
# core links nothing of ours, so no core file can include app/ or platform/; an adapter links
# the core, so it sees core/ and its own folder, not another adapter's.
#
# Each folder's root is a directory in the build tree holding one symbolic link, the folder's
# path under src/, to the folder itself (build/include/<folder with '/' as '-'>/<folder>). A
# folder always gets the same root, so two targets exposing it share one path to its headers.
function(kivo_include_root target scope)
    foreach(folder IN LISTS ARGN)
        if(NOT IS_DIRECTORY "${CMAKE_SOURCE_DIR}/src/${folder}")
            message(FATAL_ERROR "kivo_include_root(${target}): no folder src/${folder}")
        endif()
        string(REPLACE "/" "-" name "${folder}")
        set(root "${CMAKE_BINARY_DIR}/include/${name}")
        get_filename_component(parent "${root}/${folder}" DIRECTORY)
        file(MAKE_DIRECTORY "${parent}")
        if(NOT IS_SYMLINK "${root}/${folder}")
            file(CREATE_LINK "${CMAKE_SOURCE_DIR}/src/${folder}" "${root}/${folder}" SYMBOLIC)
        endif()
        target_include_directories(${target} ${scope} "${root}")
    endforeach()
endfunction()

# kivo_refuse_src_include_dirs(): fails the configure step when a target puts src/ itself on an
# include path, which would let its files include any folder and undo the floors. Called once,
# at the end of the top-level CMakeLists.txt, over every target of the build.
function(kivo_refuse_src_include_dirs)
    set(src "${CMAKE_SOURCE_DIR}/src")
    set(directories "${CMAKE_SOURCE_DIR}")
    set(offenders "")
    while(directories)
        list(POP_FRONT directories directory)
        get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
        list(APPEND directories ${subdirectories})
        get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
        foreach(target IN LISTS targets)
            foreach(property INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES)
                get_target_property(paths ${target} ${property})
                if(paths AND ("${src}" IN_LIST paths OR "${src}/" IN_LIST paths))
                    list(APPEND offenders ${target})
                endif()
            endforeach()
        endforeach()
    endwhile()
    if(offenders)
        list(REMOVE_DUPLICATES offenders)
        message(FATAL_ERROR "These targets put src/ on an include path, which lets them include "
                            "any folder: ${offenders}. Give them the folders they need with "
                            "kivo_include_root() (cmake/KivoIncludeRoots.cmake).")
    endif()
endfunction()
