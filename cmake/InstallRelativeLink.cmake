# lulib_install_relative_link(LINK <path> TARGET <path>): at install time,
# a symbolic link LINK pointing at TARGET, both relative to the install
# prefix, the link's text relative to its own folder (so the installed tree
# may be moved). Honours DESTDIR and --prefix, and lists the link in
# install_manifest.txt.
function(lulib_install_relative_link)
    cmake_parse_arguments(PARSE_ARGV 0 ARG "" "LINK;TARGET" "")
    if(IS_ABSOLUTE "${ARG_LINK}" OR IS_ABSOLUTE "${ARG_TARGET}")
        message(FATAL_ERROR "lulib_install_relative_link: LINK and TARGET are relative to the prefix")
    endif()
    get_filename_component(link_dir "/prefix/${ARG_LINK}" DIRECTORY)
    file(RELATIVE_PATH link_text "${link_dir}" "/prefix/${ARG_TARGET}")
    install(CODE "
        set(lulib_link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${ARG_LINK}\")
        get_filename_component(lulib_link_dir \"\${lulib_link}\" DIRECTORY)
        file(MAKE_DIRECTORY \"\${lulib_link_dir}\")
        message(STATUS \"Installing: \${lulib_link} -> ${link_text}\")
        file(CREATE_LINK \"${link_text}\" \"\${lulib_link}\" SYMBOLIC)
        list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${lulib_link}\")
    ")
endfunction()
