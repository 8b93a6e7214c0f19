# layoutio_platform_library(NAME SOURCE...)
# A layer of platform/. Each is a shared library, so that the editor and liblayoutio see one database.
function(layoutio_platform_library name)
    add_library(${name} SHARED ${ARGN})
    set_target_properties(${name} PROPERTIES OUTPUT_NAME layoutio-${name})
    target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/platform>)
    target_compile_features(${name} PUBLIC cxx_std_20)
endfunction()

# layoutio_family(NAME SOURCE...)
# A folder whose code goes into liblayoutio. Only what is marked LAYOUTIO_API is exported.
function(layoutio_family name)
    add_library(${name} OBJECT ${ARGN})
    set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden)
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC common)
    target_link_libraries(layoutio PRIVATE $<BUILD_INTERFACE:${name}>)
endfunction()

# layoutio_tests(NAME SOURCE...)
# One test program, linked to liblayoutio as an editor would be.
function(layoutio_tests name)
    add_executable(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE test_support)
    # Test code compiles several times faster unoptimised, and spends its time in the libraries.
    target_compile_options(${name} PRIVATE -O0)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
endfunction()
