# A source spends most of its compile on the Qt, test framework and tree
# headers it shares with its neighbours, so a target's sources compile in
# batches, each batch one compile (CMake's unity build), with the naming rule
# of ARCHITECTURE.md ("Batched compiles"). -DLULIB_UNITY_BUILD=OFF compiles
# every source alone.
option(LULIB_UNITY_BUILD "Compile each target's sources in batches, each batch one compile" ON)

# lulib_unity_build(TARGET [BATCH_SIZE N])
#   TARGET's sources compile N at a time (8 unless given); its C sources
#   compile alone. Nothing is batched with LULIB_UNITY_BUILD off.
function(lulib_unity_build target)
    if(NOT LULIB_UNITY_BUILD)
        return()
    endif()
    cmake_parse_arguments(ARG "" "BATCH_SIZE" "" ${ARGN})
    if(NOT ARG_BATCH_SIZE)
        set(ARG_BATCH_SIZE 8)
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ARG_BATCH_SIZE})
    # The precompiled headers are C++ only: a batch of C sources would ask
    # for a C one.
    lulib_set_on_c_sources(${target} SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# lulib_unity_build_folder(FOLDER [BATCH_SIZE N])
#   lulib_unity_build for every target that compiles, made so far in FOLDER
#   and the folders below it; called at the end of FOLDER's CMakeLists.txt,
#   it reaches every target there, the ones added later too.
function(lulib_unity_build_folder folder)
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
            lulib_unity_build(${target} ${ARGN})
        endif()
    endforeach()
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    foreach(subfolder ${subfolders})
        lulib_unity_build_folder(${subfolder} ${ARGN})
    endforeach()
endfunction()

# lulib_set_on_c_sources(TARGET PROPERTY VALUE)
#   Sets a source property on TARGET's C sources. Called in TARGET's folder,
#   or with TARGET's sources given as absolute paths.
function(lulib_set_on_c_sources target property value)
    get_target_property(sources ${target} SOURCES)
    foreach(source ${sources})
        if(source MATCHES "\\.c$")
            set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES ${property} ${value})
        endif()
    endforeach()
endfunction()
