# Refreshes the MIME database, the hicolor icon cache and the desktop-file cache of a
# prefix after files were added or removed, with whichever of the tools is installed.
# Nothing under a DESTDIR: the staged tree is not live.
# In: VISTREL_PREFIX, VISTREL_DATADIR (relative to the prefix).
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  return()
endif()
set(data "${VISTREL_PREFIX}/${VISTREL_DATADIR}")
find_program(update_mime update-mime-database)
find_program(update_icons gtk-update-icon-cache)
find_program(update_desktop update-desktop-database)
if(update_mime AND IS_DIRECTORY "${data}/mime/packages")
  execute_process(COMMAND ${update_mime} "${data}/mime")
endif()
if(update_icons AND EXISTS "${data}/icons/hicolor/index.theme")
  execute_process(COMMAND ${update_icons} -q -t -f "${data}/icons/hicolor")
endif()
if(update_desktop AND IS_DIRECTORY "${data}/applications")
  execute_process(COMMAND ${update_desktop} -q "${data}/applications")
endif()
