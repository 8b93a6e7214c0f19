# What `cmake --install` gives an editor: the shared libraries, the headers of their public interfaces, and a
# CMake package, so that `find_package(layoutio)` offers the target layoutio::layoutio.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(LAYOUTIO_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/layoutio)
set(LAYOUTIO_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/layoutio)

set(LAYOUTIO_INSTALLED_LIBRARIES layoutio cpp cdb geom lefdef_parser oasis_records razuvod)
# The libraries find each other beside themselves.
set_target_properties(${LAYOUTIO_INSTALLED_LIBRARIES} PROPERTIES INSTALL_RPATH "\$ORIGIN")

install(TARGETS ${LAYOUTIO_INSTALLED_LIBRARIES}
        EXPORT layoutioTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${LAYOUTIO_INCLUDE_DIR})
# The modules that only a window needs, which liblayoutio and the command load from beside liblayoutio.
set_target_properties(statusbar window PROPERTIES INSTALL_RPATH "\$ORIGIN")
install(TARGETS statusbar window LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})

# The platform's headers are its interface; of the translators, the classes and what their declarations use.
foreach(layer libcpp libcdb libgeom liblefdef liboasis razuvod)
    install(DIRECTORY platform/${layer} DESTINATION ${LAYOUTIO_INCLUDE_DIR} FILES_MATCHING PATTERN "*.h")
endforeach()
install(DIRECTORY translators DESTINATION ${LAYOUTIO_INCLUDE_DIR} FILES_MATCHING
        PATTERN "io_*.h" PATTERN "layoutio.h"
        PATTERN "common/*.h" PATTERN "cdl/cdlModel.h" PATTERN "dxf/dxfGroups.h"
        PATTERN "oasis/oasisWriteOptions.h" PATTERN "verify/polygonReporter.h" PATTERN "verify/reportFile.h"
        PATTERN "verilog/businfo.h")
install(FILES interpreter/skill.h DESTINATION ${LAYOUTIO_INCLUDE_DIR}/interpreter)

install(EXPORT layoutioTargets NAMESPACE layoutio:: DESTINATION ${LAYOUTIO_CMAKE_DIR})
configure_package_config_file(cmake/layoutioConfig.cmake.in ${PROJECT_BINARY_DIR}/layoutioConfig.cmake
                              INSTALL_DESTINATION ${LAYOUTIO_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/layoutioConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/layoutioConfig.cmake ${PROJECT_BINARY_DIR}/layoutioConfigVersion.cmake
        DESTINATION ${LAYOUTIO_CMAKE_DIR})
