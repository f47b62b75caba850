; The Windows installer: Kiva.scr, ZRObject.dll and platform.cfg into Program Files\Kiva, Kiva as
; the user's screen saver (a choice, on by default) and an entry in Apps / Programs and Features.
; scripts/package runs makensis with these defined:
;   VERSION    the project version (CMakeLists.txt's project() line)
;   PUBLISHER  the vendor's company name
;   COPYRIGHT  the vendor's copyright line
;   BIN        the folder with the three files (the cross build's bin/)
;   ICON       the program's icon (Kiva.ico, from the art build)
;   OUTFILE    the installer to write
;   RETITLE    a command that gives the uninstaller its own description (%1: its file)
; /S installs silently, and the uninstaller's /S uninstalls silently. /D=FOLDER names the folder,
; unquoted and last as NSIS takes it, or quoted ("/D=C:\Program Files\Kiva") as launchers pass an
; argument with blanks.
;
; What it promises: it writes nothing into a folder that is neither empty nor an earlier Kiva
; (it installs into a Kiva folder inside it instead), so it never overwrites or deletes a file
; it did not put there; every write is checked, and a failed one ends it with exit code 2
; before the registry is touched (a silent run) or after Retry / Cancel (an interactive one).
; A running Kiva is ended first: it is a screen saver, and closing it loses nothing.
; One Kiva at a time: one installer or uninstaller runs at once (a second one ends with exit
; code 2 and changes nothing), and an install into another folder than the registered Kiva's
; moves it: the earlier copy's own files go first, all or none, then the new ones go in.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "WinMessages.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kiva"
!define DESKTOP_KEY "Control Panel\Desktop"
; The running program's window, by its title.
!define WINDOW_TITLE "Kiva Application"
; SystemParametersInfo: SPI_SETSCREENSAVEACTIVE, written to the profile and announced.
!define SPI_SETSCREENSAVEACTIVE 17
!define SPIF_UPDATE_AND_SEND 3
; The exit code of a run that could not do its work (NSIS's own for a run its script ended).
!define EXIT_FAILED 2
; How long a closed Kiva gets to let go of its files: tries, 100 ms apart.
!define END_TRIES 50
; Held by every installer and uninstaller for its whole run, in every session.
!define SETUP_MUTEX "Global\KivaSetup"
!define ERROR_ALREADY_EXISTS 183
; CreateFileW: GENERIC_WRITE | DELETE, every share mode, OPEN_EXISTING.
!define WRITE_AND_DELETE 0x40010000
!define SHARE_ALL 7
!define OPEN_EXISTING 3

Name "Kiva"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Kiva"
; An upgrade goes where the last install is.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
ShowInstDetails nevershow
ShowUninstDetails nevershow
BrandingText "Kiva ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Kiva"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "LegalCopyright" "${COPYRIGHT}"
VIAddVersionKey "FileDescription" "Kiva screen saver setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
; The uninstaller is made from the same stub: it gets a description of its own.
!uninstfinalize '${RETITLE}' = 0

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Folders this run made, deepest first, each followed by "|"; files it wrote that were not
; there before, the same way. A failed run takes back exactly these.
Var Created
Var Written
; The folder /D= asked for, if any: one the installer cannot use is refused, not swapped for the
; default.
Var Requested
; The registered Kiva's folder when the install moves it from there ("" otherwise, and always in
; the uninstaller).
Var Earlier
; That folder, once the move has begun to take it away.
Var Moved
; "1" when the user's screen saver is the registered Kiva (an upgrade or a move), read before
; anything changes.
Var WasSaver

; Program Files and the machine's uninstall list need an administrator: without one, stop before
; anything is written, with the reason (the exit code is ERROR_ELEVATION_REQUIRED).
!macro RequireAdmin what
    System::Call 'shell32::IsUserAnAdmin() i .r0'
    ${If} $0 == 0
        MessageBox MB_OK|MB_ICONSTOP "${what} Kiva needs administrator rights.$\r$\n$\r$\nPlease run it again as an administrator (right-click, Run as administrator)." /SD IDOK
        SetErrorLevel 740
        Quit
    ${EndIf}
!macroend

; Only one installer or uninstaller runs at a time: the first holds the mutex until it ends, and
; any other ends at once, having changed nothing.
!macro OneSetupAtATime
    System::Call 'kernel32::CreateMutexW(p 0, i 1, w "${SETUP_MUTEX}") p .r0 ?e'
    Pop $1
    ${If} $0 P= 0
    ${OrIf} $1 = ${ERROR_ALREADY_EXISTS}
        MessageBox MB_OK|MB_ICONSTOP "Another Kiva setup is running.$\r$\n$\r$\nPlease let it finish, then try again." /SD IDOK
        SetErrorLevel ${EXIT_FAILED}
        Quit
    ${EndIf}
!macroend

; $0: "1" when the file $0 is not there or opens for writing (no process runs it), else "0".
!macro Writable un
Function ${un}Writable
    ${If} ${FileExists} $0
        ClearErrors
        FileOpen $0 $0 a
        ${If} ${Errors}
            StrCpy $0 0
            Return
        ${EndIf}
        FileClose $0
    ${EndIf}
    StrCpy $0 1
FunctionEnd
!macroend
!insertmacro Writable ""
!insertmacro Writable "un."

; $0 in, $0 out: the path in its long form (when it exists) and without a trailing backslash.
!macro LongPath un
Function ${un}LongPath
    Push $1
    Push $2
    System::Call 'kernel32::GetLongPathNameW(w r0, w .r1, i ${NSIS_MAX_STRLEN}) i .r2'
    ${If} $2 > 0
    ${AndIf} $2 < ${NSIS_MAX_STRLEN}
        StrCpy $0 $1
    ${EndIf}
    StrCpy $1 $0 1 -1
    StrLen $2 $0
    ${If} $1 == "\"
    ${AndIf} $2 > 3
        StrCpy $0 $0 -1
    ${EndIf}
    Pop $2
    Pop $1
FunctionEnd
!macroend
!insertmacro LongPath ""
!insertmacro LongPath "un."

; $0: "1" when the paths $1 and $2 name the same file or folder, in whatever form (long or short
; names, any case), else "0".
!macro SamePath un
Function ${un}SamePath
    Push $3
    StrCpy $0 $1
    Call ${un}LongPath
    StrCpy $3 $0
    StrCpy $0 $2
    Call ${un}LongPath
    ${If} $0 == $3
        StrCpy $0 1
    ${Else}
        StrCpy $0 0
    ${EndIf}
    Pop $3
FunctionEnd
!macroend
!insertmacro SamePath ""
!insertmacro SamePath "un."

; What the registry says of the Kiva in the folder $1, read while its files are still there:
; $R6 "1" when the uninstall entry names that folder, $R7 "1" when the screen saver setting
; names its Kiva.scr (in either form: Screen Saver Settings writes the short one).
!macro NamedInRegistry un
Function ${un}NamedInRegistry
    ReadRegStr $2 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    StrCpy $R6 0
    ${If} $2 != ""
        Call ${un}SamePath
        StrCpy $R6 $0
    ${EndIf}
    StrCpy $R7 0
    ReadRegStr $2 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    ${If} $2 != ""
        GetFullPathName /SHORT $3 "$1\Kiva.scr"
        ${If} $2 == "$1\Kiva.scr"
        ${OrIf} $2 == $3
            StrCpy $R7 1
        ${Else}
            ; Any other spelling of it: its folder in long form, and the file name.
            ${GetFileName} $2 $3
            ${If} $3 == "Kiva.scr"
                ${GetParent} $2 $2
                Call ${un}SamePath
                StrCpy $R7 $0
            ${EndIf}
        ${EndIf}
    ${EndIf}
FunctionEnd
!macroend
!insertmacro NamedInRegistry ""
!insertmacro NamedInRegistry "un."

; Once the files of the Kiva in the folder $1 are gone: the folder, the saver setting if it named
; that Kiva ($R7), and the uninstall entry with the folders its install made if it named that
; folder ($R6). Any of them that still holds other files stays.
!macro ForgetKiva un
Function ${un}ForgetKiva
    ${If} $R7 == 1
        DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    ${EndIf}
    RMDir $1
    ${If} $R6 == 1
        ReadRegStr $R0 HKLM "${UNINSTALL_KEY}" "CreatedFolders"
        ${Do}
            Call ${un}PopEntry
            ${If} $R1 == ""
                ${Break}
            ${EndIf}
            RMDir "$R1"
        ${Loop}
        DeleteRegKey HKLM "${UNINSTALL_KEY}"
    ${EndIf}
FunctionEnd
!macroend

; The files an install puts into its folder besides Uninstall.exe, and the program's own failure
; log: ${action} is inserted with each name.
!macro KivaFiles action
    !insertmacro ${action} "Kiva.scr"
    !insertmacro ${action} "ZRObject.dll"
    !insertmacro ${action} "README.txt"
    !insertmacro ${action} "LICENSE.txt"
    !insertmacro ${action} "platform.cfg"
    !insertmacro ${action} "platform.cfg.new"
    !insertmacro ${action} "errors.txt"
!macroend

; Closes a running Kiva's window and gives its process time to end (Windows keeps a running
; program's files), whichever Kiva.scr it runs: this folder's or the one the install moves.
!macro EndRunningKiva un
Function ${un}EndRunningKiva
    System::Call 'user32::FindWindowW(p 0, w "${WINDOW_TITLE}") p .r1'
    ${If} $1 P<> 0
        DetailPrint "Ending the running Kiva screen saver"
        SendMessage $1 ${WM_CLOSE} 0 0 /TIMEOUT=5000
        ${ForEach} $2 1 ${END_TRIES} + 1
            System::Call 'user32::FindWindowW(p 0, w "${WINDOW_TITLE}") p .r1'
            ${If} $1 P= 0
                StrCpy $0 "$INSTDIR\Kiva.scr"
                Call ${un}Writable
                ${If} $0 == 1
                ${AndIf} $Earlier != ""
                    StrCpy $0 "$Earlier\Kiva.scr"
                    Call ${un}Writable
                ${EndIf}
                ${If} $0 == 1
                    ${Break}
                ${EndIf}
            ${EndIf}
            Sleep 100
        ${Next}
    ${EndIf}
FunctionEnd
!macroend
!insertmacro EndRunningKiva ""
!insertmacro EndRunningKiva "un."

; Lists of "entry|entry|": $R1 the first entry ("" when none is left), $R0 the rest.
!macro PopEntry un
Function ${un}PopEntry
    StrCpy $R1 ""
    StrCpy $R2 0
    ${Do}
        StrCpy $R3 $R0 1 $R2
        ${If} $R3 == ""
            StrCpy $R1 $R0
            StrCpy $R0 ""
            ${Break}
        ${ElseIf} $R3 == "|"
            StrCpy $R1 $R0 $R2
            IntOp $R2 $R2 + 1
            StrCpy $R0 $R0 "" $R2
            ${Break}
        ${EndIf}
        IntOp $R2 $R2 + 1
    ${Loop}
FunctionEnd
!macroend
!insertmacro PopEntry ""
!insertmacro PopEntry "un."
!insertmacro ForgetKiva ""
!insertmacro ForgetKiva "un."

Function .onInit
    SetRegView 64
    !insertmacro RequireAdmin "Installing"
    !insertmacro OneSetupAtATime
    ; $CMDLINE ends before /D=: the process's own command line still has it.
    System::Call 'kernel32::GetCommandLineW() w .r0'
    ${GetOptions} $0 "/D=" $Requested
    Call QuotedInstallDir
    Call ScreenSaverChoice
FunctionEnd

; A launcher quotes an argument with blanks ("/D=C:\Program Files\Kiva"), which NSIS itself does
; not take (its /D= is unquoted and last): the folder between the quotes is read here. One that
; names no whole folder ends the run with EXIT_FAILED before anything is written.
Function QuotedInstallDir
    System::Call 'kernel32::GetCommandLineW() w .r0'
    StrLen $1 $0
    StrCpy $2 0
    ${Do}
        ${If} $2 >= $1
            Return
        ${EndIf}
        StrCpy $3 $0 4 $2
        ${If} $3 == '"/D='
            ${Break}
        ${EndIf}
        IntOp $2 $2 + 1
    ${Loop}
    IntOp $2 $2 + 4
    StrCpy $3 $0 "" $2
    ; Up to the closing quote; none is a folder cut short.
    StrLen $1 $3
    StrCpy $2 0
    ${Do}
        ${If} $2 >= $1
            StrCpy $R9 "the /D= folder has no closing quote"
            Goto refused
        ${EndIf}
        StrCpy $4 $3 1 $2
        ${If} $4 == '"'
            ${Break}
        ${EndIf}
        IntOp $2 $2 + 1
    ${Loop}
    StrCpy $3 $3 $2
    ; A whole folder: a drive and a path from its root (C:\...), or a share (\\server\...), with
    ; none of the characters no name may hold.
    StrCpy $4 $3 2 1
    StrCpy $5 $3 2
    ${If} $4 != ":\"
    ${AndIf} $5 != "\\"
        StrCpy $R9 "the /D= folder $\"$3$\" is not a whole path such as C:\Program Files\Kiva"
        Goto refused
    ${EndIf}
    StrLen $1 $3
    StrCpy $2 0
    ${DoWhile} $2 < $1
        StrCpy $4 $3 1 $2
        ${If} $4 == ":"
        ${AndIf} $2 != 1
            StrCpy $4 "a second colon"
        ${ElseIf} $4 == "<"
        ${OrIf} $4 == ">"
        ${OrIf} $4 == "|"
        ${OrIf} $4 == "*"
        ${OrIf} $4 == "?"
        ${Else}
            StrCpy $4 ""
        ${EndIf}
        ${If} $4 != ""
            StrCpy $R9 "the /D= folder $\"$3$\" holds a character no folder name may have ($4)"
            Goto refused
        ${EndIf}
        IntOp $2 $2 + 1
    ${Loop}
    StrCpy $INSTDIR $3
    StrCpy $Requested $3
    Return
refused:
    MessageBox MB_OK|MB_ICONSTOP "Kiva cannot be installed: $R9.$\r$\n$\r$\nNothing was changed." /SD IDOK
    SetErrorLevel ${EXIT_FAILED}
    Quit
FunctionEnd

Function un.onInit
    SetRegView 64
    !insertmacro RequireAdmin "Uninstalling"
    !insertmacro OneSetupAtATime
FunctionEnd

; --- Installing -------------------------------------------------------------------------------

; Stops the install: takes back what this run wrote and made, says why ($R9), and ends with
; EXIT_FAILED. Nothing in the registry has been written yet.
Function FailInstall
    Call TakeBack
    ${If} $Moved == ""
        MessageBox MB_OK|MB_ICONSTOP "$R9$\r$\n$\r$\nKiva was not installed; nothing was changed." /SD IDOK
    ${Else}
        MessageBox MB_OK|MB_ICONSTOP "$R9$\r$\n$\r$\nKiva was not installed, and the earlier Kiva in $Moved has been taken away: please run the installer again." /SD IDOK
    ${EndIf}
    SetErrorLevel ${EXIT_FAILED}
FunctionEnd
!macro Fail why
    StrCpy $R9 "${why}"
    Call FailInstall
    Abort
!macroend

Function TakeBack
    StrCpy $R0 $Written
    ${Do}
        Call PopEntry
        ${If} $R1 == ""
            ${Break}
        ${EndIf}
        Delete "$INSTDIR\$R1"
    ${Loop}
    StrCpy $R0 $Created
    ${Do}
        Call PopEntry
        ${If} $R1 == ""
            ${Break}
        ${EndIf}
        RMDir "$R1"
    ${Loop}
    StrCpy $Written ""
    StrCpy $Created ""
FunctionEnd

; $0: "1" when the folder $0 holds anything, "0" when it is empty.
Function HoldsFiles
    StrCpy $1 $0
    StrCpy $0 0
    FindFirst $2 $3 "$1\*.*"
    ${DoWhile} $3 != ""
        ${If} $3 != "."
        ${AndIf} $3 != ".."
            StrCpy $0 1
            ${Break}
        ${EndIf}
        FindNext $2 $3
    ${Loop}
    FindClose $2
FunctionEnd

; $0: "1" when $INSTDIR may take Kiva's files: it is an earlier Kiva (the folder the uninstall
; entry names, or one that holds the program, its plug-in and its uninstaller), or empty, or not
; there yet.
Function FolderIsKivas
    ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    StrCpy $0 0
    ${If} $1 != ""
        StrCpy $2 $INSTDIR
        Call SamePath
    ${EndIf}
    ${If} $0 == 1
        Return
    ${ElseIf} ${FileExists} "$INSTDIR\Kiva.scr"
    ${AndIf} ${FileExists} "$INSTDIR\ZRObject.dll"
    ${AndIf} ${FileExists} "$INSTDIR\Uninstall.exe"
        StrCpy $0 1
    ${ElseIf} ${FileExists} "$INSTDIR\*.*"
        StrCpy $0 $INSTDIR
        Call HoldsFiles
        IntOp $0 $0 !
    ${ElseIf} ${FileExists} "$INSTDIR"
        StrCpy $0 0  ; a file of that name
    ${Else}
        StrCpy $0 1
    ${EndIf}
FunctionEnd

; Until the test ${free} says the file ${path} is free ($0: the path in, "1" out), asks Retry or
; Cancel; a silent run, or Cancel, ends the install: ${why}.
!macro WaitUntilFree free path why
    ${Do}
        StrCpy $0 "${path}"
        Call ${free}
        ${If} $0 == 1
            ${Break}
        ${EndIf}
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${why}$\r$\n$\r$\nClose any program that uses it and choose Retry, or Cancel to stop." /SD IDCANCEL IDRETRY +4
        StrCpy $R9 "${why}"
        Call FailInstall
        Abort
    ${Loop}
!macroend

; A file the install will write: there must be no folder of its name, and a file of its name
; must be writable (else the install would leave a mix of old and new files). A new one is
; noted for TakeBack once it is written.
!macro CheckWritable name
    ${If} ${FileExists} "$INSTDIR\${name}\*.*"
        !insertmacro Fail "A folder named ${name} is in the way in $INSTDIR."
    ${EndIf}
    !insertmacro WaitUntilFree Writable "$INSTDIR\${name}" "Kiva cannot replace $INSTDIR\${name}."
!macroend

; --- Moving the registered Kiva ---------------------------------------------------------------

; $0: "1" when the file $0 is not there (a folder of its name is not Kiva's, and stays) or could
; be deleted now: no program holds it open (in any way that keeps a file from going) and none
; runs it.
Function Removable
    ${If} ${FileExists} $0
    ${AndIfNot} ${FileExists} "$0\*.*"
        System::Call 'kernel32::CreateFileW(w r0, i ${WRITE_AND_DELETE}, i ${SHARE_ALL}, p 0, i ${OPEN_EXISTING}, i 0, p 0) p .r0'
        ${If} $0 P= -1
            StrCpy $0 0
            Return
        ${EndIf}
        System::Call 'kernel32::CloseHandle(p r0)'
    ${EndIf}
    StrCpy $0 1
FunctionEnd

!macro CheckRemovable name
    !insertmacro WaitUntilFree Removable "$Earlier\${name}" "Kiva cannot move the earlier Kiva from $Earlier: $Earlier\${name} is in use."
!macroend
!macro RemoveEarlier name
    ClearErrors
    Delete "$Earlier\${name}"
    ${If} ${Errors}
        !insertmacro Fail "Kiva cannot remove $Earlier\${name}."
    ${EndIf}
!macroend

; The registered Kiva in another folder ($Earlier) is uninstalled as its uninstaller would: its
; own files, once every one of them is free to go (else nothing changes), then what the registry
; says of it; files the user put there stay, and so does the folder then.
Function RemoveEarlierKiva
    !insertmacro KivaFiles CheckRemovable
    !insertmacro CheckRemovable "Uninstall.exe"
    DetailPrint "Moving Kiva from $Earlier"
    StrCpy $1 $Earlier
    Call NamedInRegistry
    StrCpy $Moved $Earlier
    !insertmacro KivaFiles RemoveEarlier
    !insertmacro RemoveEarlier "Uninstall.exe"
    StrCpy $1 $Earlier
    Call ForgetKiva
FunctionEnd

; Writes one file of the package under the name given, checking the write.
!macro Put source name
    ${IfNot} ${FileExists} "$INSTDIR\${name}"
        StrCpy $Written "$Written${name}|"
    ${EndIf}
    ClearErrors
    File "/oname=$INSTDIR\${name}" "${BIN}\${source}"
    ${If} ${Errors}
        !insertmacro Fail "Kiva cannot write $INSTDIR\${name}."
    ${EndIf}
!macroend

; $0: "1" when the two files ($1, $2) differ in any line, "0" when they are the same text.
Function FilesDiffer
    StrCpy $0 0
    ClearErrors
    FileOpen $3 $1 r
    FileOpen $4 $2 r
    ${If} ${Errors}
        StrCpy $0 1
    ${Else}
        ${Do}
            FileRead $3 $5
            FileRead $4 $6
            ${If} $5 S!= $6
                StrCpy $0 1
                ${Break}
            ${EndIf}
        ${LoopUntil} $5 == ""
    ${EndIf}
    FileClose $3
    FileClose $4
FunctionEnd

Section "Kiva screen saver" SecProgram
    SectionIn RO
    StrCpy $Created ""
    StrCpy $Written ""
    ${If} $Requested != ""
    ${AndIf} $Requested != $INSTDIR
        !insertmacro Fail "Kiva cannot be installed into $Requested."
    ${EndIf}

    ; A folder that holds other files is not Kiva's: Kiva goes into a folder of its own there.
    Call FolderIsKivas
    ${If} $0 == 0
        StrCpy $INSTDIR "$INSTDIR\Kiva"
        Call FolderIsKivas
        ${If} $0 == 0
            !insertmacro Fail "$INSTDIR already holds other files. Please choose another folder."
        ${EndIf}
    ${EndIf}
    ; A Kiva registered in another folder moves here.
    ReadRegStr $Earlier HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $Earlier != ""
        StrCpy $1 $Earlier
        StrCpy $2 $INSTDIR
        Call SamePath
        ${If} $0 == 1
            StrCpy $Earlier ""
        ${EndIf}
    ${EndIf}

    Call EndRunningKiva
    !insertmacro CheckWritable "Kiva.scr"
    !insertmacro CheckWritable "ZRObject.dll"
    !insertmacro CheckWritable "README.txt"
    !insertmacro CheckWritable "LICENSE.txt"
    !insertmacro CheckWritable "Uninstall.exe"
    !insertmacro CheckWritable "platform.cfg.new"
    ${If} $Earlier != ""
        Call RemoveEarlierKiva
    ${EndIf}

    ; The folders it makes, from the install folder up to the first that was there.
    StrCpy $0 $INSTDIR
    ${DoUntil} ${FileExists} "$0\*.*"
        StrCpy $Created "$Created$0|"
        ${GetParent} $0 $0
        ${If} $0 == ""
            ${Break}
        ${EndIf}
    ${Loop}
    ClearErrors
    CreateDirectory "$INSTDIR"
    ${If} ${Errors}
        !insertmacro Fail "Kiva cannot make the folder $INSTDIR."
    ${EndIf}
    SetOutPath "$INSTDIR"
    ; A file it cannot write sets the error flag; nothing asks.
    SetOverwrite try

    !insertmacro Put "Kiva.scr" "Kiva.scr"
    !insertmacro Put "ZRObject.dll" "ZRObject.dll"
    !insertmacro Put "README.txt" "README.txt"
    !insertmacro Put "LICENSE.txt" "LICENSE.txt"
    ; A platform.cfg that differs from the one shipped (the user's settings, or an earlier
    ; default) stays; the new default goes beside it as platform.cfg.new.
    ${If} ${FileExists} "$INSTDIR\platform.cfg"
        InitPluginsDir
        File "/oname=$PLUGINSDIR\platform.cfg" "${BIN}\platform.cfg"
        StrCpy $1 "$INSTDIR\platform.cfg"
        StrCpy $2 "$PLUGINSDIR\platform.cfg"
        Call FilesDiffer
        ${If} $0 == 1
            !insertmacro Put "platform.cfg" "platform.cfg.new"
        ${Else}
            Delete "$INSTDIR\platform.cfg.new"
        ${EndIf}
    ${Else}
        !insertmacro Put "platform.cfg" "platform.cfg"
    ${EndIf}
    ${IfNot} ${FileExists} "$INSTDIR\Uninstall.exe"
        StrCpy $Written "$WrittenUninstall.exe|"
    ${EndIf}
    ClearErrors
    WriteUninstaller "$INSTDIR\Uninstall.exe"
    ${If} ${Errors}
    ${OrIfNot} ${FileExists} "$INSTDIR\Uninstall.exe"
        !insertmacro Fail "Kiva cannot write $INSTDIR\Uninstall.exe."
    ${EndIf}

    ; Only now that every file is in: the registry.
    ClearErrors
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Kiva"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Kiva.scr,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    ; Which folders the uninstaller may take away once they are empty (an upgrade keeps the
    ; first install's).
    ${If} $Created != ""
        WriteRegStr HKLM "${UNINSTALL_KEY}" "CreatedFolders" "$Created"
    ${EndIf}
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ${If} ${Errors}
        DeleteRegKey HKLM "${UNINSTALL_KEY}"
        !insertmacro Fail "Kiva cannot write its entry in the installed apps."
    ${EndIf}
SectionEnd

; On a first install, on unless the user turns it off. On an upgrade or a move the user's choice
; stays: on only when Kiva is already the user's screen saver (it then follows Kiva to its folder,
; and savers stay on or off as they were), else off unless the user ticks it.
Section "Make Kiva my screen saver" SecScreenSaver
    WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$INSTDIR\Kiva.scr"
    ${If} $WasSaver != 1
        WriteRegStr HKCU "${DESKTOP_KEY}" "ScreenSaveActive" "1"
        ; Tells the running session, not only the next one.
        System::Call 'user32::SystemParametersInfoW(i ${SPI_SETSCREENSAVEACTIVE}, i 1, p 0, i ${SPIF_UPDATE_AND_SEND})'
    ${EndIf}
SectionEnd

; From .onInit: what the registry says before anything changes, and the page's default from it.
Function ScreenSaverChoice
    StrCpy $WasSaver 0
    ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $1 == ""
        Return  ; a first install
    ${EndIf}
    Call NamedInRegistry
    StrCpy $WasSaver $R7
    ${If} $WasSaver != 1
        SectionSetFlags ${SecScreenSaver} 0
    ${EndIf}
FunctionEnd

; --- Uninstalling -----------------------------------------------------------------------------

; Removes one file the install put there. One that cannot go (a program still runs it) stops
; the uninstall with the entry and the uninstaller kept, so it can be run again.
!macro Remove name
    ${Do}
        ClearErrors
        Delete "$INSTDIR\${name}"
        ${IfNot} ${Errors}
            ${Break}
        ${EndIf}
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Kiva cannot remove $INSTDIR\${name}.$\r$\n$\r$\nClose any program that uses it and choose Retry, or Cancel to stop." /SD IDCANCEL IDRETRY +4
        MessageBox MB_OK|MB_ICONSTOP "Kiva was not uninstalled: $INSTDIR\${name} is still in use. Please uninstall it again once it is closed." /SD IDOK
        SetErrorLevel ${EXIT_FAILED}
        Abort
    ${Loop}
!macroend

Section "Uninstall"
    Call un.EndRunningKiva
    ; The screen saver setting and the uninstall entry go only while they name this Kiva: the user
    ; may have chosen another screen saver since, and the entry may be another copy's. Read
    ; before any file goes, while every form of the path still leads to it.
    StrCpy $1 $INSTDIR
    Call un.NamedInRegistry
    ; The program first: while it stays, so does everything needed to uninstall it later.
    !insertmacro KivaFiles Remove

    ; Run in place (_?=), the uninstaller cannot remove itself; its caller does.
    Delete "$INSTDIR\Uninstall.exe"
    StrCpy $1 $INSTDIR
    Call un.ForgetKiva
SectionEnd
