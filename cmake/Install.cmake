# Installation and the Debian package.
#
# Installs the program, its desktop entry, its icon in the hicolor theme and its AppStream metainfo,
# and nothing else: no tests, benchmarks, headers or static libraries. A shared library built or kept
# in this source tree that the program links to goes into a private folder beside it.
#
#   cmake --install build --prefix /usr/local
#   cd build && cpack -G DEB

include(GNUInstallDirs)

set(SCRIVLET_APP_ID org.scrivlet.Scrivlet)
set(SCRIVLET_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging/linux)
set(SCRIVLET_PRIVATE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/scrivlet)

# The shared libraries built by this project that `target` links to, directly or through other
# targets (a static library passes on what it links to).
function(scrivlet_project_shared_libraries target out)
  set(queue ${target})
  set(seen "")
  set(found "")
  while(queue)
    list(POP_FRONT queue current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(links ${current} LINK_LIBRARIES)
    get_target_property(interface_links ${current} INTERFACE_LINK_LIBRARIES)
    foreach(item IN LISTS links interface_links)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
      if(NOT TARGET "${item}")
        continue()
      endif()
      get_target_property(aliased ${item} ALIASED_TARGET)
      if(aliased)
        set(item ${aliased})
      endif()
      get_target_property(type ${item} TYPE)
      get_target_property(imported ${item} IMPORTED)
      if(imported)
        continue()
      endif()
      if(type STREQUAL "SHARED_LIBRARY")
        list(APPEND found ${item})
      endif()
      list(APPEND queue ${item})
    endforeach()
  endwhile()
  list(REMOVE_DUPLICATES found)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The program, and the shared libraries it needs from this tree in a private folder (built here, or
# kept prebuilt in the tree); system libraries stay package dependencies.
scrivlet_project_shared_libraries(scrivlet SCRIVLET_OWN_SHARED_LIBRARIES)
set_target_properties(scrivlet PROPERTIES INSTALL_RPATH "$ORIGIN/../${SCRIVLET_PRIVATE_LIBDIR}")
install(TARGETS scrivlet
  RUNTIME_DEPENDENCIES
    POST_INCLUDE_REGEXES "^${CMAKE_SOURCE_DIR}/" "^${CMAKE_BINARY_DIR}/"
    POST_EXCLUDE_REGEXES ".*"
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${SCRIVLET_PRIVATE_LIBDIR})
if(SCRIVLET_OWN_SHARED_LIBRARIES)
  set_target_properties(${SCRIVLET_OWN_SHARED_LIBRARIES} PROPERTIES
    INSTALL_RPATH "$ORIGIN")
  install(TARGETS ${SCRIVLET_OWN_SHARED_LIBRARIES}
    LIBRARY DESTINATION ${SCRIVLET_PRIVATE_LIBDIR} NAMELINK_SKIP)
endif()

install(FILES ${SCRIVLET_PACKAGING_DIR}/${SCRIVLET_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${SCRIVLET_PACKAGING_DIR}/${SCRIVLET_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon: the SVG as the scalable size, and PNGs rendered from it for desktops that want bitmaps.
set(SCRIVLET_ICON_SVG ${CMAKE_SOURCE_DIR}/resources/icons/scrivlet.svg)
install(FILES ${SCRIVLET_ICON_SVG}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${SCRIVLET_APP_ID}.svg)

find_program(RSVG_CONVERT rsvg-convert)
if(RSVG_CONVERT)
  set(icon_pngs "")
  foreach(size 16 22 24 32 48 64 128 256)
    set(dir ${CMAKE_BINARY_DIR}/icons/hicolor/${size}x${size}/apps)
    set(png ${dir}/${SCRIVLET_APP_ID}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND ${RSVG_CONVERT} --width=${size} --height=${size} --output=${png} ${SCRIVLET_ICON_SVG}
      DEPENDS ${SCRIVLET_ICON_SVG}
      COMMENT "Rendering the ${size}x${size} icon"
      VERBATIM)
    list(APPEND icon_pngs ${png})
  endforeach()
  add_custom_target(scrivlet_icons ALL DEPENDS ${icon_pngs})
  install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/hicolor
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons
          FILES_MATCHING PATTERN "*.png")
else()
  message(WARNING "rsvg-convert not found (Debian package librsvg2-bin): only the scalable icon is installed")
endif()

# The Debian package. Its Depends come from the shared libraries the program links to, and from
# the plugins and tools it loads at run time.
set(CPACK_PACKAGE_NAME scrivlet)
set(CPACK_PACKAGE_VENDOR "The Scrivlet developers")
set(CPACK_PACKAGE_CONTACT "The Scrivlet developers <scrivlet@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "HTML editor for writing web pages as source")
set(CPACK_PACKAGE_DESCRIPTION
  "Scrivlet is a desktop editor for writing web pages as HTML source: several documents in one
main window, about fifty commands that put HTML markup at the caret or around the selection
in the tag case you choose, a recent-files list, browser preview and printing.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so invisible to the linker: the SVG icon plugins draw the toolbar and window
# icons, and browser preview asks xdg-open for the file's handler when the desktop names no browser.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR})
include(CPack)
