# Run by cpack before it installs into its staging folder: the install rules write the list of the
# files they installed into the build folder, over the list of the real install that the uninstall
# target reads. The real list is put aside here and back by InstallManifestRestore.cmake.
if(EXISTS "${CPACK_SCRIVLET_INSTALL_MANIFEST}")
  file(RENAME "${CPACK_SCRIVLET_INSTALL_MANIFEST}" "${CPACK_SCRIVLET_INSTALL_MANIFEST}.kept")
endif()
