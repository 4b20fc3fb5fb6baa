# The Debian package: `cpack -G DEB` (or plain `cpack`) in the build folder makes
# detector-lab_<version>_amd64.deb from what `cmake --install` puts in place, with the documents
# and manual pages that a Debian package carries. The version is the project's, fixed when CMake
# configures the build.
include(GNUInstallDirs)

set(DETECTOR_LAB_MAINTAINER "Detector Lab maintainers <maintainers@detector-lab.example>"
    CACHE STRING "The Maintainer field of the Debian package")

# Debian wants the changelog and the manual pages compressed with gzip -9n: the best
# compression, and no name or time stamp inside, so that the same text gives the same bytes.
set(compressed_documents)
foreach(document changelog detector-lab.1 detector-measure.1)
    set(source ${CMAKE_CURRENT_LIST_DIR}/${document})
    set(target ${CMAKE_CURRENT_BINARY_DIR}/package/${document}.gz)
    add_custom_command(OUTPUT ${target}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/package
                       COMMAND gzip -9n -c ${source} > ${target}
                       DEPENDS ${source}
                       COMMENT "Compressing ${document}")
    list(APPEND compressed_documents ${target})
endforeach()
add_custom_target(package-documents ALL DEPENDS ${compressed_documents})

set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/detector-lab)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/package/changelog.gz
              ${CMAKE_CURRENT_LIST_DIR}/copyright
        DESTINATION ${doc_dir})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/package/detector-lab.1.gz
              ${CMAKE_CURRENT_BINARY_DIR}/package/detector-measure.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME detector-lab)
set(CPACK_PACKAGE_VENDOR "Detector Lab")
set(CPACK_PACKAGE_CONTACT "${DETECTOR_LAB_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Directories come out 0755 whatever the umask of the one who packs (files have their modes
# from install()).
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/directory_permissions.cmake)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${DETECTOR_LAB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies are read off the libraries that the programs link (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "signal detector lab simulator / учебная модель обнаружителя сигналов")
file(READ ${CMAKE_CURRENT_LIST_DIR}/description CPACK_PACKAGE_DESCRIPTION)

include(CPack)
