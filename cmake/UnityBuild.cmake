# A source spends most of its compile on the Qt, test framework and tree
# headers it shares with its neighbours, so a target's sources compile in
# batches, each batch one compile (CMake's unity build). A file's own helpers
# therefore carry names no other file of its target uses.

# lulib_unity_build(TARGET [BATCH_SIZE N])
#   TARGET's sources compile N at a time (8 unless given); its C sources
#   compile alone.
function(lulib_unity_build target)
    cmake_parse_arguments(ARG "" "BATCH_SIZE" "" ${ARGN})
    if(NOT ARG_BATCH_SIZE)
        set(ARG_BATCH_SIZE 8)
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ARG_BATCH_SIZE})
    # The precompiled headers are C++ only: a batch of C sources would ask
    # for a C one.
    lulib_set_on_c_sources(${target} SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# lulib_set_on_c_sources(TARGET PROPERTY VALUE)
#   Sets a source property on TARGET's C sources. Called in TARGET's folder.
function(lulib_set_on_c_sources target property value)
    get_target_property(sources ${target} SOURCES)
    foreach(source ${sources})
        if(source MATCHES "\\.c$")
            set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES ${property} ${value})
        endif()
    endforeach()
endfunction()
