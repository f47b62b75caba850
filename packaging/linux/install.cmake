# The Linux install layout: the program's folder under lib/, with a link to it on
# the command path (bin/), and what a screen saver looks for: the hack in
# XScreenSaver's folder, its settings file, and the desktop entry the other
# desktops' savers read; and kiva-add-to-xscreensaver, which puts Kiva in a
# user's XScreenSaver list. The program finds its folder through
# /proc/self/exe, so either link resolves to lib/kiva/.
set(KIVA_INSTALL_DIR lib/kiva)
set(KIVA_HACK_DIR libexec/xscreensaver)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging ${CMAKE_BINARY_DIR}/packaging/bin)

install(TARGETS kiva RUNTIME DESTINATION ${KIVA_INSTALL_DIR})
install(TARGETS ZRObject LIBRARY DESTINATION ${KIVA_INSTALL_DIR})
# The system's settings: in the program's folder, or (a package's choice) at an absolute path such
# as /etc/kiva/platform.cfg, where dpkg keeps an edit as a conffile, with a link to it in the
# program's folder, which is where the program reads it.
set(KIVA_SYSTEM_SETTINGS "" CACHE STRING "Absolute path of the installed platform.cfg (empty: in the program's folder)")
if(KIVA_SYSTEM_SETTINGS)
    if(NOT IS_ABSOLUTE "${KIVA_SYSTEM_SETTINGS}")
        message(FATAL_ERROR "KIVA_SYSTEM_SETTINGS must be an absolute path, not ${KIVA_SYSTEM_SETTINGS}")
    endif()
    get_filename_component(KIVA_SETTINGS_DIR "${KIVA_SYSTEM_SETTINGS}" DIRECTORY)
    get_filename_component(KIVA_SETTINGS_NAME "${KIVA_SYSTEM_SETTINGS}" NAME)
    install(FILES ${CMAKE_SOURCE_DIR}/platform.cfg DESTINATION ${KIVA_SETTINGS_DIR} RENAME ${KIVA_SETTINGS_NAME})
    file(CREATE_LINK ${KIVA_SYSTEM_SETTINGS} ${CMAKE_BINARY_DIR}/packaging/platform.cfg SYMBOLIC)
    install(FILES ${CMAKE_BINARY_DIR}/packaging/platform.cfg DESTINATION ${KIVA_INSTALL_DIR})
else()
    install(FILES ${CMAKE_SOURCE_DIR}/platform.cfg DESTINATION ${KIVA_INSTALL_DIR})
endif()

# Relative, so the tree works wherever it is unpacked (a staging root, a package).
file(RELATIVE_PATH KIVA_HACK_TARGET /${KIVA_HACK_DIR} /${KIVA_INSTALL_DIR}/kiva)
file(CREATE_LINK ${KIVA_HACK_TARGET} ${CMAKE_BINARY_DIR}/packaging/kiva SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/packaging/kiva DESTINATION ${KIVA_HACK_DIR})
file(RELATIVE_PATH KIVA_BIN_TARGET /bin /${KIVA_INSTALL_DIR}/kiva)
file(CREATE_LINK ${KIVA_BIN_TARGET} ${CMAKE_BINARY_DIR}/packaging/bin/kiva SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/packaging/bin/kiva DESTINATION bin)

# kiva-add-to-xscreensaver: the list's editing (ProgramsList) and the command are a library,
# which the unit tests drive too.
add_library(kiva_xscreensaver_list STATIC ${CMAKE_CURRENT_LIST_DIR}/ProgramsList.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AddToXScreenSaver.cpp)
target_include_directories(kiva_xscreensaver_list PUBLIC ${CMAKE_CURRENT_LIST_DIR})
kiva_warnings(kiva_xscreensaver_list)
add_executable(kiva-add-to-xscreensaver ${CMAKE_CURRENT_LIST_DIR}/AddToXScreenSaverMain.cpp)
target_link_libraries(kiva-add-to-xscreensaver PRIVATE kiva_xscreensaver_list)
kiva_warnings(kiva-add-to-xscreensaver)
install(TARGETS kiva-add-to-xscreensaver RUNTIME DESTINATION bin)

# The entry names the hack by its full path, which --prefix may change at
# install time: it is written then.
install(CODE "
    set(KIVA_HACK_PATH \"\${CMAKE_INSTALL_PREFIX}/${KIVA_HACK_DIR}/kiva\")
    configure_file(\"${CMAKE_CURRENT_LIST_DIR}/kiva.desktop.in\" \"${CMAKE_BINARY_DIR}/packaging/kiva.desktop\" @ONLY)
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/share/applications/screensavers\"
        TYPE FILE FILES \"${CMAKE_BINARY_DIR}/packaging/kiva.desktop\")
")

# XScreenSaver's page and the man page name the options as the program's own table has them:
# kiva_pages, a host tool built on the same table (the framework's Options.cpp and the rows the
# application registers, app/KivaOptions.cpp), writes them from their templates.
add_executable(kiva_pages ${CMAKE_CURRENT_LIST_DIR}/MakePages.cpp ${CMAKE_SOURCE_DIR}/framework/common/Options.cpp
    ${CMAKE_SOURCE_DIR}/app/KivaOptions.cpp)
target_include_directories(kiva_pages PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/framework/include)
kiva_warnings(kiva_pages)
# The man pages' date is the release's: the latest entry of debian/changelog ("Mon, 04 Jan 2027").
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/debian/changelog)
file(STRINGS ${CMAKE_SOURCE_DIR}/debian/changelog KIVA_SIGN_OFF REGEX "^ -- " LIMIT_COUNT 1)
if(NOT KIVA_SIGN_OFF MATCHES ", ([0-9]?[0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    message(FATAL_ERROR "debian/changelog: no dated entry for the man pages' date")
endif()
set(KIVA_DAY ${CMAKE_MATCH_1})
set(KIVA_YEAR ${CMAKE_MATCH_3})
set(KIVA_MONTHS Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND KIVA_MONTHS ${CMAKE_MATCH_2} KIVA_MONTH)
if(KIVA_MONTH LESS 0)
    message(FATAL_ERROR "debian/changelog: '${CMAKE_MATCH_2}' in '${KIVA_SIGN_OFF}' is not a month")
endif()
math(EXPR KIVA_MONTH "${KIVA_MONTH} + 1")
string(REGEX REPLACE "^([0-9])$" "0\\1" KIVA_MONTH ${KIVA_MONTH})
string(REGEX REPLACE "^([0-9])$" "0\\1" KIVA_DAY ${KIVA_DAY})
set(KIVA_MAN_DATE ${KIVA_YEAR}-${KIVA_MONTH}-${KIVA_DAY})
configure_file(${CMAKE_CURRENT_LIST_DIR}/kiva.6.in ${CMAKE_BINARY_DIR}/packaging/kiva.6.in @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/kiva-add-to-xscreensaver.1.in
    ${CMAKE_BINARY_DIR}/packaging/kiva-add-to-xscreensaver.1 @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/kiva-add-to-xscreensaver.1 DESTINATION share/man/man1)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/kiva.xml ${CMAKE_BINARY_DIR}/packaging/kiva.6
    COMMAND kiva_pages xml ${CMAKE_CURRENT_LIST_DIR}/kiva.xml.in ${CMAKE_BINARY_DIR}/packaging/kiva.xml
    COMMAND kiva_pages man ${CMAKE_BINARY_DIR}/packaging/kiva.6.in ${CMAKE_BINARY_DIR}/packaging/kiva.6
    DEPENDS kiva_pages ${CMAKE_CURRENT_LIST_DIR}/kiva.xml.in ${CMAKE_BINARY_DIR}/packaging/kiva.6.in
    COMMENT "The saver's page and the man page from the option table")
add_custom_target(kiva_pages_out ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/kiva.xml ${CMAKE_BINARY_DIR}/packaging/kiva.6)
install(FILES ${CMAKE_BINARY_DIR}/packaging/kiva.xml DESTINATION share/xscreensaver/config)
install(FILES ${CMAKE_BINARY_DIR}/packaging/kiva.6 DESTINATION share/man/man6)
