# What `cmake --install` puts down, where the freedesktop and CMake conventions put it:
#   bin/vistrel                                   the command
#   <libdir>/vistrel/vistrel-gui.so               its commands that need Qt Gui
#   <libdir>/vistrel/vistrel-convert.so           its model converter
#   <libdir>/libVistrelWidget.so*                 the widget library
#   include/vistrel/VistrelWidget.h               its one public header
#   <libdir>/cmake/Vistrel/                       find_package(Vistrel) -> Vistrel::Widget
#   <libdir>/qt6/plugins/designer/                the Qt Designer plugin
#   share/applications/vistrel.desktop            the desktop entry (Open With for .3dp)
#   share/icons/hicolor/{scalable,NxN}/apps/      the icon, SVG and PNG
#   share/mime/packages/vistrel.xml               the .3dp and .wlm types, with their magic
#   share/thumbnailers/vistrel.thumbnailer        thumbnails of .3dp files in file managers
#   share/vistrel/                                the sample scene `vistrel view` opens
# The `uninstall` target removes exactly the files of the last install (DESTDIR too).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(resources_dir ${PROJECT_SOURCE_DIR}/src/resources)
set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Vistrel)

install(TARGETS vistrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The commands that need Qt Gui and the model converter, loaded by the program from its
# own folder under <libdir>.
install(TARGETS vistrel_gui vistrel_convert LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/vistrel)

install(TARGETS VistrelWidget EXPORT VistrelTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/src/qt/include/vistrel/VistrelWidget.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vistrel)
install(EXPORT VistrelTargets NAMESPACE Vistrel:: DESTINATION ${package_dir})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/VistrelConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/VistrelConfig.cmake INSTALL_DESTINATION ${package_dir})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/VistrelConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/VistrelConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/VistrelConfigVersion.cmake
  DESTINATION ${package_dir})

if(TARGET vistrelwidgetplugin)
  install(TARGETS vistrelwidgetplugin LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/qt6/plugins/designer)
endif()

# The desktop files name the command by its full installed path: a file manager runs
# thumbnailers with a short PATH, and a prefix of one's own may not be on it. The path is
# known only when installing (cmake --install --prefix P), so they are written then.
set(desktop_out ${CMAKE_CURRENT_BINARY_DIR}/desktop)
install(CODE "set(VISTREL_DESKTOP_EXEC \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/vistrel\")
  configure_file(\"${resources_dir}/desktop/vistrel.desktop.in\" \"${desktop_out}/vistrel.desktop\" @ONLY)
  configure_file(\"${resources_dir}/desktop/vistrel.thumbnailer.in\" \"${desktop_out}/vistrel.thumbnailer\" @ONLY)")
install(FILES ${desktop_out}/vistrel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop_out}/vistrel.thumbnailer DESTINATION ${CMAKE_INSTALL_DATADIR}/thumbnailers)
install(FILES ${resources_dir}/desktop/vistrel-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
  RENAME vistrel.xml)
install(FILES ${resources_dir}/icons/vistrel.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${resources_dir}/icons/hicolor/${size}x${size}/vistrel.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/examples/sample.3dp ${PROJECT_SOURCE_DIR}/examples/tiles.wlm
  DESTINATION ${CMAKE_INSTALL_DATADIR}/vistrel)

# Into a live prefix (no DESTDIR), the desktop's caches learn of the new files; a
# package manager does this itself for a staged install.
install(CODE "set(VISTREL_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  set(VISTREL_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
  include(\"${CMAKE_CURRENT_LIST_DIR}/RefreshDesktopCaches.cmake\")")

add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt -P ${CMAKE_CURRENT_LIST_DIR}/Uninstall.cmake
  COMMENT "Removing the files of the last install")
