# Included by the top CMakeLists.txt before the library when LULIB_FUZZ is on:
# everything, the library's objects included, gets the coverage
# instrumentation libFuzzer steers by, and AddressSanitizer and
# UndefinedBehaviorSanitizer, whose reports end the run.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "LULIB_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang")
endif()
# -O1 and line tables, as for the sanitizer build.
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                    -fno-sanitize-recover=undefined -O1 -g1)
add_link_options(-fsanitize=address,undefined)
