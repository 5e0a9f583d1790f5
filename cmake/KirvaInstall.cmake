# Installation and the Debian package.
#
#   cmake --install BUILD --prefix P   the programs into P/bin, the help file and the sample colour
#                                      file into P/share/kirva, the manual pages into
#                                      P/share/man/man1
#   cpack (make package)               the same as a .deb, dependencies from dpkg-shlibdeps
#
# The target kirva_installed builds what the installation holds and nothing else (no tests, no
# benchmarks, no demo data): `make install` and `make package` build it, then install.
#
# Manual pages are written in scdoc beside the code they describe (NAME.1.scd) and built by the
# build; each folder names its page with kirva_man_page().

include(GNUInstallDirs)
find_program(KIRVA_SCDOC scdoc REQUIRED)
set(KIRVA_DATA_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/kirva)
set_property(GLOBAL PROPERTY KIRVA_MAN_PAGES "")
add_custom_target(kirva_installed)

# A file gzipped into the build tree, as a Debian package keeps manual pages and changelogs.
function(kirva_gzip input output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output} -P ${PROJECT_SOURCE_DIR}/cmake/gzip_file.cmake
    DEPENDS ${input} ${PROJECT_SOURCE_DIR}/cmake/gzip_file.cmake)
endfunction()

function(kirva_man_page source)
  get_filename_component(page ${source} NAME)
  string(REGEX REPLACE "\\.scd$" "" page ${page})
  set(output ${CMAKE_BINARY_DIR}/man/${page})
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${CMAKE_COMMAND} -DSCDOC=${KIRVA_SCDOC} -DINPUT=${CMAKE_CURRENT_SOURCE_DIR}/${source} -DOUTPUT=${output}
            -P ${PROJECT_SOURCE_DIR}/cmake/run_scdoc.cmake
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${source} ${PROJECT_SOURCE_DIR}/cmake/run_scdoc.cmake
    COMMENT "Writing the manual page ${page}")
  kirva_gzip(${output} ${output}.gz)
  string(REPLACE "." "_" target ${page})
  add_custom_target(kirva_man_${target} ALL DEPENDS ${output} ${output}.gz)
  add_dependencies(kirva_installed kirva_man_${target})
  install(FILES ${output}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  set_property(GLOBAL APPEND PROPERTY KIRVA_MAN_PAGES ${output})
endfunction()

# The programs are installed once the whole project has been read, so that every program's
# target exists whatever folder defines it.
function(kirva_install_programs)
  foreach(program kirvatls kirvacnv kirvabak kirvadb kirvahc)
    if(TARGET ${program})
      install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
      add_dependencies(kirva_installed ${program})
    endif()
  endforeach()
  add_dependencies(kirva_installed kirva_help_file)
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL kirva_install_programs)

install(FILES ${KIRVA_DEMO_DIR}/KIRVAHLP.HLP ${CMAKE_SOURCE_DIR}/tools/shell/demo/KIRVACLR.DAT
        DESTINATION ${KIRVA_DATA_INSTALL_DIR})

# The package's own documents: its copyright file and its changelog, where Debian keeps them.
set(KIRVA_DOC_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/doc/kirvandelstrome)
kirva_gzip(${PROJECT_SOURCE_DIR}/packaging/changelog ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_target(kirva_package_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_dependencies(kirva_installed kirva_package_changelog)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${KIRVA_DOC_INSTALL_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kirvandelstrome)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(KIRVA_PACKAGE_CONTACT "Kirvandelstrome developers <developers@kirvandelstrome.org>" CACHE STRING
    "The maintainer named in the Debian package")
set(CPACK_PACKAGE_CONTACT ${KIRVA_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tools and converter of the Kirvandelstrome membership records")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "kirvatls is a text-mode desktop of tools (backup and restore of the data set,\nonline help, calculator, notepad, calendar, DOS commands, blackout screen);\nkirvacnv converts a version-1 data set into the version-2 data set; kirvabak\nbacks up and restores from the command line; kirvadb checks, dumps and\nexports a data set; kirvahc compiles help files.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)

# The installation and the package, checked as a user gets them.
add_test(NAME kirva_install
         COMMAND ${PROJECT_SOURCE_DIR}/scripts/install_test.sh ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
