# The Linux install layout: the program's folder under lib/, and what a screen
# saver looks for: the hack in XScreenSaver's folder, its settings file, and
# the desktop entry the other desktops' savers read. The program finds its
# folder through /proc/self/exe, so the link resolves to lib/kiva/.
set(KIVA_INSTALL_DIR lib/kiva)
set(KIVA_HACK_DIR libexec/xscreensaver)

install(TARGETS kiva RUNTIME DESTINATION ${KIVA_INSTALL_DIR})
install(TARGETS ZRObject LIBRARY DESTINATION ${KIVA_INSTALL_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/platform.cfg DESTINATION ${KIVA_INSTALL_DIR})

# Relative, so the tree works wherever it is unpacked (a staging root, a package).
file(RELATIVE_PATH KIVA_HACK_TARGET /${KIVA_HACK_DIR} /${KIVA_INSTALL_DIR}/kiva)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging)
file(CREATE_LINK ${KIVA_HACK_TARGET} ${CMAKE_BINARY_DIR}/packaging/kiva SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/packaging/kiva DESTINATION ${KIVA_HACK_DIR})

# The entry names the hack by its full path, which --prefix may change at
# install time: it is written then.
install(CODE "
    set(KIVA_HACK_PATH \"\${CMAKE_INSTALL_PREFIX}/${KIVA_HACK_DIR}/kiva\")
    configure_file(\"${CMAKE_CURRENT_LIST_DIR}/kiva.desktop.in\" \"${CMAKE_BINARY_DIR}/packaging/kiva.desktop\" @ONLY)
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/share/applications/screensavers\"
        TYPE FILE FILES \"${CMAKE_BINARY_DIR}/packaging/kiva.desktop\")
")
install(FILES ${CMAKE_CURRENT_LIST_DIR}/kiva.xml DESTINATION share/xscreensaver/config)
configure_file(${CMAKE_CURRENT_LIST_DIR}/kiva.6.in ${CMAKE_BINARY_DIR}/packaging/kiva.6 @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/kiva.6 DESTINATION share/man/man6)
