# velmo_avx2_sources(<source> ...)
#
# Builds the sources among those given whose names end in "Avx2.cpp" for
# processors with AVX2, one compiler run each, so that nothing else of their
# target is built for AVX2. Their code runs only where ProcessorHasAvx2()
# says so. Fused multiply-add stays off: every kernel gives the bits of its
# SSE2 form.
include_guard(GLOBAL)

function(velmo_avx2_sources)
    foreach(source IN LISTS ARGN)
        if(source MATCHES "Avx2\\.cpp$")
            set_source_files_properties(${source} PROPERTIES
                COMPILE_OPTIONS "-mavx2;-mno-fma"
                SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
    endforeach()
endfunction()
