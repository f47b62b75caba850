# The Windows backend: Win32 window and WGL, winmm wave output, the program's
# entry and its archive resource. Included by framework/CMakeLists.txt.
target_link_libraries(tarn PUBLIC winmm gdi32 user32 kernel32)

# Gives the program its WinMain and the archive as the resource IDR_DATA of type
# DAT. Called by app/CMakeLists.txt for the kiva target.
function(kiva_win32_program target)
    set(here ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
    if(NOT KIVA_ARCHIVE)
        message(FATAL_ERROR "A Windows build needs -DKIVA_ARCHIVE=<native build>/art/data.zrmf")
    endif()
    get_filename_component(archive "${KIVA_ARCHIVE}" ABSOLUTE)
    if(NOT EXISTS "${archive}")
        message(FATAL_ERROR "KIVA_ARCHIVE ${archive} does not exist: build the native art target first")
    endif()
    # The resource compiler reads C strings: forward slashes need no escaping.
    file(TO_CMAKE_PATH "${archive}" KIVA_RC_ARCHIVE)
    set(script ${CMAKE_CURRENT_BINARY_DIR}/Kiva.rc)
    configure_file(${here}/program/Kiva.rc.in ${script} @ONLY)
    # Re-compile the resource whenever the archive changes.
    set_source_files_properties(${script} PROPERTIES OBJECT_DEPENDS "${archive}")
    target_sources(${target} PRIVATE ${here}/program/WinMain.cpp ${script})
    # The plug-in binds to the framework inside the running program: the
    # executable exports the framework and gets an import library. The
    # runtimes stay private, since each module links its own copy.
    target_link_options(${target} PRIVATE "LINKER:--export-all-symbols"
        "LINKER:--exclude-libs,libgcc.a:libgcc_eh.a:libstdc++.a:libwinpthread.a:libmingwex.a:libmingw32.a:libkivacore.a")
endfunction()
