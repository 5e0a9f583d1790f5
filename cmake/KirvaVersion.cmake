# The project's version as a header for the programs' --version: kirva_version.h in the build
# tree, through the interface library kirva_version.
configure_file(${CMAKE_CURRENT_LIST_DIR}/kirva_version.h.in ${CMAKE_BINARY_DIR}/generated/kirva_version.h @ONLY)
add_library(kirva_version INTERFACE)
target_include_directories(kirva_version INTERFACE ${CMAKE_BINARY_DIR}/generated)
