# What `cmake --install` puts where (GNUInstallDirs): the shared libraries
# with their SONAME and version, kelvo-conv, the public headers, the data
# directory, the CMake package (find_package(kelvo) -> kelvo::kelvo) and
# kelvo.pc. Every installed path is relative to the prefix, so an installed
# tree can be moved.
include(CMakePackageConfigHelpers)

set_target_properties(kelvo corvo kelvo_cpp PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
# Installed binaries find the libraries beside (or below) themselves.
set_target_properties(kelvo corvo kelvo_cpp PROPERTIES INSTALL_RPATH "$ORIGIN")
file(RELATIVE_PATH KELVO_BIN_TO_LIB ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
set_target_properties(kelvo-conv PROPERTIES INSTALL_RPATH "$ORIGIN/${KELVO_BIN_TO_LIB}")
# And the installed data beside the installed command, wherever the tree is.
file(RELATIVE_PATH KELVO_BIN_TO_DATA ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/kelvo)
target_compile_definitions(kelvo-conv PRIVATE KELVO_BIN_TO_DATA="${KELVO_BIN_TO_DATA}")

# The package: kelvo::kelvo is the C++ API and brings the module and the
# framework it runs on; kelvo::host is the empty face of the build's
# interface folder that the framework's target carries.
set_target_properties(kelvo_cpp PROPERTIES EXPORT_NAME kelvo)
set_target_properties(kelvo PROPERTIES EXPORT_NAME module)
set_target_properties(kelvo_host PROPERTIES EXPORT_NAME host)
install(TARGETS kelvo_cpp kelvo corvo kelvo_host EXPORT kelvoTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS kelvo-conv RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/include/kelvo DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/res DESTINATION ${CMAKE_INSTALL_DATADIR}/kelvo
        FILES_MATCHING PATTERN "*.properties")

set(KELVO_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/kelvo)
install(EXPORT kelvoTargets NAMESPACE kelvo:: DESTINATION ${KELVO_CMAKE_DIR})
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/kelvoConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/cmake/kelvoConfig.cmake INSTALL_DESTINATION ${KELVO_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/cmake/kelvoConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/cmake/kelvoConfig.cmake ${CMAKE_BINARY_DIR}/cmake/kelvoConfigVersion.cmake
        DESTINATION ${KELVO_CMAKE_DIR})

# pkg-config: the prefix is found from the file's own place.
file(RELATIVE_PATH KELVO_PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" KELVO_PC_TO_PREFIX "${KELVO_PC_TO_PREFIX}")
configure_file(${CMAKE_SOURCE_DIR}/cmake/kelvo.pc.in ${CMAKE_BINARY_DIR}/cmake/kelvo.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/cmake/kelvo.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
