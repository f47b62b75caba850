# The Windows backend: Win32 window and WGL, winmm wave output, the settings
# dialog (comctl32's sliders), the program's entry and its resources. Included
# by framework/CMakeLists.txt.
target_link_libraries(tarn PUBLIC winmm gdi32 user32 comctl32 kernel32)

# The program's icon, made by the native art build next to the archive.
set(KIVA_ICON "" CACHE FILEPATH "Prebuilt Kiva.ico (cross builds; default: next to KIVA_ARCHIVE)")

# Configures the version resource of a module (FILE its file name, DESCRIPTION what it is, VENDOR
# the header with the vendor definitions) into the current binary folder; its path goes to the
# variable named by OUT.
function(kiva_win32_version_script target out)
    cmake_parse_arguments(V "" "FILE;DESCRIPTION;VENDOR;TYPE" "" ${ARGN})
    set(KIVA_RC_FILE_NAME ${V_FILE})
    get_filename_component(KIVA_RC_INTERNAL_NAME ${V_FILE} NAME_WE)
    set(KIVA_RC_DESCRIPTION ${V_DESCRIPTION})
    file(TO_CMAKE_PATH "${V_VENDOR}" KIVA_RC_VENDOR)
    set(KIVA_RC_FILE_TYPE ${V_TYPE})
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}Version.rc)
    configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/program/Version.rc.in ${script} @ONLY)
    # The resource compiler reports no included files: name the vendor header as a dependency.
    set_source_files_properties(${script} PROPERTIES OBJECT_DEPENDS "${V_VENDOR}")
    set(${out} ${script} PARENT_SCOPE)
endfunction()

# A plug-in's version resource: kiva_win32_version(TARGET FILE name DESCRIPTION text VENDOR header).
function(kiva_win32_version target)
    kiva_win32_version_script(${target} script ${ARGN} TYPE VFT_DLL)
    target_sources(${target} PRIVATE ${script})
endfunction()

# Gives the program its WinMain and its resources: the archive as IDR_DATA of type DAT, its name,
# icon and version (FILE, DESCRIPTION and VENDOR as for kiva_win32_version). Called by
# app/CMakeLists.txt for the kiva target.
function(kiva_win32_program target)
    set(here ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
    if(NOT KIVA_ARCHIVE)
        message(FATAL_ERROR "A Windows build needs -DKIVA_ARCHIVE=<native build>/art/data.zrmf")
    endif()
    get_filename_component(archive "${KIVA_ARCHIVE}" ABSOLUTE)
    if(NOT EXISTS "${archive}")
        message(FATAL_ERROR "KIVA_ARCHIVE ${archive} does not exist: build the native art target first")
    endif()
    set(icon "${KIVA_ICON}")
    if(NOT icon)
        get_filename_component(artFolder "${archive}" DIRECTORY)
        set(icon "${artFolder}/Kiva.ico")
    endif()
    get_filename_component(icon "${icon}" ABSOLUTE)
    if(NOT EXISTS "${icon}")
        message(FATAL_ERROR "The icon ${icon} does not exist: build the native art target first")
    endif()
    # The resource compiler reads C strings: forward slashes need no escaping.
    file(TO_CMAKE_PATH "${archive}" KIVA_RC_ARCHIVE)
    file(TO_CMAKE_PATH "${icon}" KIVA_RC_ICON)
    set(manifest ${here}/program/Kiva.manifest)
    file(TO_CMAKE_PATH "${manifest}" KIVA_RC_MANIFEST)
    set(dialog ${here}/SettingsDialog.h)
    file(TO_CMAKE_PATH "${dialog}" KIVA_RC_DIALOG)
    kiva_win32_version_script(${target} KIVA_RC_VERSION ${ARGN} TYPE VFT_APP)
    set(script ${CMAKE_CURRENT_BINARY_DIR}/Kiva.rc)
    configure_file(${here}/program/Kiva.rc.in ${script} @ONLY)
    # Re-compile the resources whenever the archive, the icon, the manifest or the version's parts
    # change.
    cmake_parse_arguments(P "" "VENDOR" "" ${ARGN})
    set_source_files_properties(${script} PROPERTIES OBJECT_DEPENDS
        "${archive};${icon};${manifest};${dialog};${KIVA_RC_VERSION};${P_VENDOR}")
    target_sources(${target} PRIVATE ${here}/program/WinMain.cpp ${script})
    # The plug-in binds to the framework inside the running program: the
    # executable exports the framework and gets an import library. The
    # runtimes stay private, since each module links its own copy.
    set(def ${CMAKE_CURRENT_BINARY_DIR}/${target}.def)
    target_link_options(${target} PRIVATE "LINKER:--export-all-symbols"
        "LINKER:--exclude-libs,libgcc.a:libgcc_eh.a:libstdc++.a:libwinpthread.a:libmingwex.a:libmingw32.a:libkivacore.a"
        "LINKER:--output-def,${def}")
    # The plug-ins import the framework through a delay-load library: bound at the first call,
    # by plugin/PluginBinding.cpp, to whichever executable loaded them.
    get_filename_component(tools ${CMAKE_CXX_COMPILER} DIRECTORY)
    find_program(KIVA_DLLTOOL NAMES ${KIVA_MINGW_PREFIX}-dlltool dlltool HINTS ${tools} REQUIRED)
    set(delay ${CMAKE_CURRENT_BINARY_DIR}/lib${target}-delay.a)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${KIVA_DLLTOOL} --input-def ${def} --dllname $<TARGET_FILE_NAME:${target}> --output-delaylib ${delay}
        BYPRODUCTS ${delay})
    add_library(${target}_framework INTERFACE)
    target_link_libraries(${target}_framework INTERFACE ${delay})
    target_sources(${target}_framework INTERFACE ${here}/plugin/PluginBinding.cpp)
endfunction()
