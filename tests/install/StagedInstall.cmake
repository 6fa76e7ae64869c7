# The staged install, step by step; each failure says what and where.
# In: BUILD_DIR SOURCE_DIR STAGE_ROOT PREFIX LIBDIR GENERATOR DESKTOP_FILE_VALIDATE
#     UPDATE_MIME_DATABASE XMLLINT READELF GL_NEEDED_SCRIPT

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
  set(run_errors "${err}" PARENT_SCOPE)
endfunction()

function(install_into destdir)
  file(REMOVE_RECURSE "${destdir}")
  run("cmake --install into DESTDIR=${destdir}"
      ${CMAKE_COMMAND} -E env DESTDIR=${destdir} ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX})
endfunction()

function(files_under folder out)
  file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE "${folder}" "${folder}/*")
  list(SORT found)
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# 1. Install, and uninstall again: nothing of ours may stay behind.
set(scratch "${STAGE_ROOT}/uninstalled")
install_into("${scratch}")
run("uninstall from DESTDIR=${scratch}"
    ${CMAKE_COMMAND} -E env DESTDIR=${scratch} ${CMAKE_COMMAND} --build ${BUILD_DIR} --target uninstall)
files_under("${scratch}" left)
if(left)
  message(FATAL_ERROR "uninstall left files behind in ${scratch}: ${left}")
endif()

# 2. Install for good and look at what is where.
set(destdir "${STAGE_ROOT}/final")
install_into("${destdir}")
set(root "${destdir}${PREFIX}")
set(expected
  bin/vistrel
  ${LIBDIR}/vistrel/vistrel-gui.so
  ${LIBDIR}/vistrel/vistrel-convert.so
  include/vistrel/VistrelWidget.h
  ${LIBDIR}/libVistrelWidget.so
  ${LIBDIR}/libVistrelWidget.so.0
  ${LIBDIR}/cmake/Vistrel/VistrelConfig.cmake
  ${LIBDIR}/cmake/Vistrel/VistrelConfigVersion.cmake
  ${LIBDIR}/cmake/Vistrel/VistrelTargets.cmake
  ${LIBDIR}/qt6/plugins/designer/libvistrelwidgetplugin.so
  share/applications/vistrel.desktop
  share/icons/hicolor/scalable/apps/vistrel.svg
  share/mime/packages/vistrel.xml
  share/thumbnailers/vistrel.thumbnailer
  share/vistrel/sample.3dp
  share/vistrel/tiles.wlm)
foreach(size 16 22 24 32 48 64 128 256)
  list(APPEND expected share/icons/hicolor/${size}x${size}/apps/vistrel.png)
endforeach()
foreach(file IN LISTS expected)
  if(NOT EXISTS "${root}/${file}")
    files_under("${root}" present)
    message(FATAL_ERROR "${PREFIX}/${file} was not installed; installed: ${present}")
  endif()
endforeach()
# Only the one public header: nothing private leaks into include/.
files_under("${root}/include" headers)
if(NOT headers STREQUAL "vistrel/VistrelWidget.h")
  message(FATAL_ERROR "include/ holds more than the public header: ${headers}")
endif()

# 3. The desktop entry passes the freedesktop validator; it and the thumbnailer run the
#    installed command by its full path.
run("desktop-file-validate" ${DESKTOP_FILE_VALIDATE} "${root}/share/applications/vistrel.desktop")
if(run_output OR run_errors)
  message(FATAL_ERROR "desktop-file-validate complains:\n${run_output}${run_errors}")
endif()
file(READ "${root}/share/applications/vistrel.desktop" desktop)
if(NOT desktop MATCHES "\nExec=${PREFIX}/bin/vistrel view %u\n" OR NOT desktop MATCHES "\nMimeType=model/x-vistrel-3dp;\n")
  message(FATAL_ERROR "the desktop entry does not open .3dp files with ${PREFIX}/bin/vistrel:\n${desktop}")
endif()
file(READ "${root}/share/thumbnailers/vistrel.thumbnailer" thumbnailer)
if(NOT thumbnailer MATCHES "^\\[Thumbnailer Entry\\]\n" OR
   NOT thumbnailer MATCHES "\nExec=${PREFIX}/bin/vistrel thumbnail %i %o %s\n" OR
   NOT thumbnailer MATCHES "\nMimeType=model/x-vistrel-3dp;\n")
  message(FATAL_ERROR "the thumbnailer entry is not as file managers read it:\n${thumbnailer}")
endif()

# 4. The MIME XML is well-formed and update-mime-database builds the staged database
#    from it without a complaint (the tests then ask Qt's MIME database about files).
run("xmllint" ${XMLLINT} --noout "${root}/share/mime/packages/vistrel.xml")
run("update-mime-database" ${UPDATE_MIME_DATABASE} -V "${root}/share/mime")
if(run_errors MATCHES "[Ww]arning|[Ee]rror|[Uu]nknown")
  message(FATAL_ERROR "update-mime-database complains:\n${run_errors}")
endif()
foreach(type model/x-vistrel-3dp image/x-vistrel-wlm)
  if(NOT EXISTS "${root}/share/mime/${type}.xml")
    message(FATAL_ERROR "update-mime-database made no ${type}")
  endif()
endforeach()

# 5. The example, copied outside this tree, built against the staged package alone.
set(consumer_source "${STAGE_ROOT}/consumer-source")
set(consumer_build "${STAGE_ROOT}/consumer-build")
file(REMOVE_RECURSE "${consumer_source}" "${consumer_build}")
file(COPY "${SOURCE_DIR}/examples/embed/" DESTINATION "${consumer_source}")
run("configuring the consumer against ${root}"
    ${CMAKE_COMMAND} -S ${consumer_source} -B ${consumer_build} -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${root} -DCMAKE_BUILD_TYPE=Release)
run("building the consumer" ${CMAKE_COMMAND} --build ${consumer_build})
run("the consumer's GL libraries (none linked: the widget loads OSMesa itself)"
    ${CMAKE_COMMAND} -DREADELF=${READELF} -DBINARY=${consumer_build}/vistrel-embed -P ${GL_NEEDED_SCRIPT})
