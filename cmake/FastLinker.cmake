# Links with mold, else lld, when the compiler can use one
# (scripts/install-dependencies.sh installs mold); else with the default.
include(CheckLinkerFlag)
foreach(linker mold lld)
    string(TOUPPER ${linker} name)
    check_linker_flag(CXX -fuse-ld=${linker} LULIB_LINKER_${name})
    if(LULIB_LINKER_${name})
        add_link_options(-fuse-ld=${linker})
        break()
    endif()
endforeach()
