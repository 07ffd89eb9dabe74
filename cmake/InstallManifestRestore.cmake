# Run by cpack once its staging install is done: the staging folder's list goes, the real install's
# list (put aside by InstallManifestKeep.cmake) comes back.
file(REMOVE "${CPACK_SCRIVLET_INSTALL_MANIFEST}")
if(EXISTS "${CPACK_SCRIVLET_INSTALL_MANIFEST}.kept")
  file(RENAME "${CPACK_SCRIVLET_INSTALL_MANIFEST}.kept" "${CPACK_SCRIVLET_INSTALL_MANIFEST}")
endif()
