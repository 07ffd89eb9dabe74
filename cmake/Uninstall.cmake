# Removes what the last `cmake --install` of the build folder installed: every file and link listed
# in its install_manifest.txt (MANIFEST). A link is removed itself, never what it points to. Folders
# are left: others may share them (share/applications, the icon theme).
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "Nothing to remove: ${MANIFEST} is missing (no `cmake --install` from this build folder).")
endif()
file(STRINGS "${MANIFEST}" installed)
foreach(file IN LISTS installed)
  if(IS_SYMLINK "${file}" OR EXISTS "${file}")
    message(STATUS "Removing ${file}")
    file(REMOVE "${file}")
    if(IS_SYMLINK "${file}" OR EXISTS "${file}")
      message(FATAL_ERROR "Could not remove ${file}")
    endif()
  endif()
endforeach()
file(REMOVE "${MANIFEST}")
