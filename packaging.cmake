# Installs zeko as one folder the operator owns: the program keeps ZekoPref.txt beside itself, so
# it cannot live in a shared, read-only prefix.
#
#   DIR/zeko                      the program
#   DIR/icons/hicolor/            its icon in the freedesktop hicolor theme's layout: PNG renders
#                                 at the standard sizes and the scalable SVG; install-desktop-entry.sh
#                                 copies them into the user's icon theme
#   DIR/zeko.desktop              menu entry, Exec pointing into DIR, Icon=zeko (cmake --install only)
#   DIR/zeko.desktop.in           template of that entry
#   DIR/org.example.zeko.metainfo.xml  the AppStream description of the program
#   DIR/install-desktop-entry.sh  rewrites zeko.desktop for the folder it is in and links it into
#                                 ~/.local/share/applications
#
# The .tar.gz from CPack holds the same folder without zeko.desktop: where it will be unpacked is
# unknown when it is built, so install-desktop-entry.sh writes the entry after unpacking.
#
# On Windows the folder holds zeko.exe, Qt's DLLs and plugins, translations\ and the icon, and
# CPack makes a .zip of it; there is no desktop entry.
set(ZEKO_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR}/packaging)
# The software centres' description (AppStream), beside the desktop entry it names.
set(ZEKO_METAINFO org.example.zeko.metainfo.xml)

install(TARGETS zeko RUNTIME DESTINATION . COMPONENT zeko)
if(WIN32)
  # Windows: zeko.exe with Qt's DLLs, the platform plugin and Qt's translations beside it
  # (translations/qtbase_ja.qm, which the program looks for there), laid out by windeployqt.
  install(FILES ${ZEKO_PACKAGING_DIR}/zeko.svg DESTINATION . COMPONENT zeko)
  get_target_property(ZEKO_QMAKE Qt6::qmake IMPORTED_LOCATION)
  get_filename_component(ZEKO_QT_BIN "${ZEKO_QMAKE}" DIRECTORY)
  find_program(ZEKO_WINDEPLOYQT windeployqt HINTS "${ZEKO_QT_BIN}")
  if(ZEKO_WINDEPLOYQT)
    install(CODE "execute_process(COMMAND \"${ZEKO_WINDEPLOYQT}\"
        $<IF:$<CONFIG:Debug>,--debug,--release> --translations ja
        --no-system-d3d-compiler --no-opengl-sw \"\${CMAKE_INSTALL_PREFIX}/zeko.exe\"
        COMMAND_ERROR_IS_FATAL ANY)" COMPONENT zeko)
  else()
    message(WARNING "windeployqt not found: the installed folder will lack Qt's DLLs")
  endif()
else()
  install(FILES ${ZEKO_PACKAGING_DIR}/zeko.desktop.in ${ZEKO_PACKAGING_DIR}/${ZEKO_METAINFO}
    DESTINATION . COMPONENT zeko)
  # The PNGs are renders of zeko.svg (rsvg-convert -w N -h N), kept in the tree so that building
  # needs no SVG renderer.
  install(DIRECTORY ${ZEKO_PACKAGING_DIR}/icons DESTINATION . COMPONENT zeko)
  install(FILES ${ZEKO_PACKAGING_DIR}/zeko.svg DESTINATION icons/hicolor/scalable/apps
    COMPONENT zeko)
  install(PROGRAMS ${ZEKO_PACKAGING_DIR}/install-desktop-entry.sh DESTINATION . COMPONENT zeko)

  # The entry is made when installing, from the prefix given then (cmake --install --prefix DIR),
  # not the one configured. DESTDIR moves where it is written, not where it points.
  install(CODE "set(ZEKO_DESKTOP_TEMPLATE \"${ZEKO_PACKAGING_DIR}/zeko.desktop.in\")
  set(ZEKO_DESKTOP_WORK \"${CMAKE_CURRENT_BINARY_DIR}/desktop-entry\")"
    COMPONENT desktop_entry)
  install(CODE [[
    get_filename_component(zeko_dir "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
    if(zeko_dir MATCHES "[\r\n]")
      message(FATAL_ERROR "A prefix with a line break cannot go into a desktop entry: ${zeko_dir}")
    endif()
    # Same escaping as install-desktop-entry.sh: Exec is quoted, so \ " ` $ take a backslash, which
    # the file's string escaping doubles; % would start a field code.
    set(zeko_exec "${zeko_dir}/zeko")
    string(REPLACE "\\" "\\\\\\\\" zeko_exec "${zeko_exec}")
    string(REPLACE "\"" "\\\\\"" zeko_exec "${zeko_exec}")
    string(REPLACE "`" "\\\\`" zeko_exec "${zeko_exec}")
    string(REPLACE "$" "\\\\$" zeko_exec "${zeko_exec}")
    string(REPLACE "%" "%%" zeko_exec "${zeko_exec}")
    set(ZEKO_EXEC "\"${zeko_exec}\"")
    # The icon by its name in the icon theme, where install-desktop-entry.sh puts it.
    set(ZEKO_ICON zeko)
    configure_file("${ZEKO_DESKTOP_TEMPLATE}" "${ZEKO_DESKTOP_WORK}/zeko.desktop" @ONLY)
    file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}" TYPE FILE FILES "${ZEKO_DESKTOP_WORK}/zeko.desktop")
  ]] COMPONENT desktop_entry)
endif()

set(CPACK_VERBATIM_VARIABLES TRUE)
set(CPACK_PACKAGE_NAME zeko)
set(CPACK_PACKAGE_VENDOR zeko)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Cash-register calculator with a Japanese user interface")
if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR TGZ)
endif()
set(CPACK_STRIP_FILES TRUE)
# Only the folder itself: the desktop entry with install-time paths stays out of the archive.
# The folder inside is zeko/ whatever the version, so the next version unpacked where this one
# was replaces the program's files and leaves the shop's own (ZekoPref.txt, the other Zeko*.txt,
# records/), which no archive holds, where they are.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};zeko;/zeko")
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\.git/" "/build[^/]*/" "/out/")
include(CPack)
