; The Windows installer: Kiva.scr, ZRObject.dll and platform.cfg into Program Files\Kiva, Kiva as
; the user's screen saver (a choice, on by default) and an entry in Apps / Programs and Features.
; scripts/package runs makensis with these defined:
;   VERSION    the project version, e.g. 1.0.0
;   PUBLISHER  the vendor's company name
;   COPYRIGHT  the vendor's copyright line
;   BIN        the folder with the three files (the cross build's bin/)
;   ICON       the program's icon (Kiva.ico, from the art build)
;   OUTFILE    the installer to write
;   RETITLE    a command that gives the uninstaller its own description (%1: its file)
; /S installs silently, and the uninstaller's /S uninstalls silently.
;
; What it promises: it writes nothing into a folder that is neither empty nor an earlier Kiva
; (it installs into a Kiva folder inside it instead), so it never overwrites or deletes a file
; it did not put there; every write is checked, and a failed one ends it with exit code 2
; before the registry is touched (a silent run) or after Retry / Cancel (an interactive one).
; A running Kiva is ended first: it is a screen saver, and closing it loses nothing.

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

; Closes a running Kiva's window and gives its process time to end (Windows keeps a running
; program's files); $0 is "1" when one ran.
!macro EndRunningKiva un
Function ${un}EndRunningKiva
    StrCpy $0 0
    System::Call 'user32::FindWindowW(p 0, w "${WINDOW_TITLE}") p .r1'
    ${If} $1 P<> 0
        StrCpy $0 1
        DetailPrint "Ending the running Kiva screen saver"
        SendMessage $1 ${WM_CLOSE} 0 0 /TIMEOUT=5000
        ${ForEach} $2 1 ${END_TRIES} + 1
            System::Call 'user32::FindWindowW(p 0, w "${WINDOW_TITLE}") p .r1'
            ${If} $1 P= 0
            ${AndIfNot} ${FileExists} "$INSTDIR\Kiva.scr"
                ${Break}
            ${EndIf}
            ${If} $1 P= 0
                ; Open for writing only while no process runs it.
                ClearErrors
                FileOpen $3 "$INSTDIR\Kiva.scr" a
                ${IfNot} ${Errors}
                    FileClose $3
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

Function .onInit
    SetRegView 64
    !insertmacro RequireAdmin "Installing"
    ; $CMDLINE ends before /D=: the process's own command line still has it.
    System::Call 'kernel32::GetCommandLineW() w .r0'
    ${GetOptions} $0 "/D=" $Requested
FunctionEnd

Function un.onInit
    SetRegView 64
    !insertmacro RequireAdmin "Uninstalling"
FunctionEnd

; --- Installing -------------------------------------------------------------------------------

; Stops the install: takes back what this run wrote and made, says why ($R9), and ends with
; EXIT_FAILED. Nothing in the registry has been written yet.
Function FailInstall
    Call TakeBack
    MessageBox MB_OK|MB_ICONSTOP "$R9$\r$\n$\r$\nKiva was not installed; nothing was changed." /SD IDOK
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
; entry names), or empty, or not there yet.
Function FolderIsKivas
    ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $1 != ""
    ${AndIf} $1 == $INSTDIR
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

; A file the install will write: there must be no folder of its name, and a file of its name
; must be writable (else the install would leave a mix of old and new files). A new one is
; noted for TakeBack once it is written.
!macro CheckWritable name
    ${If} ${FileExists} "$INSTDIR\${name}\*.*"
        !insertmacro Fail "A folder named ${name} is in the way in $INSTDIR."
    ${ElseIf} ${FileExists} "$INSTDIR\${name}"
        ${Do}
            ClearErrors
            FileOpen $0 "$INSTDIR\${name}" a
            ${IfNot} ${Errors}
                FileClose $0
                ${Break}
            ${EndIf}
            MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Kiva cannot replace $INSTDIR\${name}.$\r$\n$\r$\nClose any program that uses it and choose Retry, or Cancel to stop." /SD IDCANCEL IDRETRY +4
            StrCpy $R9 "Kiva cannot replace $INSTDIR\${name}."
            Call FailInstall
            Abort
        ${Loop}
    ${EndIf}
!macroend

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

    Call EndRunningKiva
    !insertmacro CheckWritable "Kiva.scr"
    !insertmacro CheckWritable "ZRObject.dll"
    !insertmacro CheckWritable "Uninstall.exe"
    !insertmacro CheckWritable "platform.cfg.new"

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

Section "Make Kiva my screen saver" SecScreenSaver
    WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$INSTDIR\Kiva.scr"
    WriteRegStr HKCU "${DESKTOP_KEY}" "ScreenSaveActive" "1"
    ; Tells the running session, not only the next one.
    System::Call 'user32::SystemParametersInfoW(i ${SPI_SETSCREENSAVEACTIVE}, i 1, p 0, i ${SPIF_UPDATE_AND_SEND})'
SectionEnd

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
    ; The program first: while it stays, so does everything needed to uninstall it later.
    !insertmacro Remove "Kiva.scr"
    !insertmacro Remove "ZRObject.dll"
    !insertmacro Remove "platform.cfg"
    !insertmacro Remove "platform.cfg.new"
    ; The program's own failure log, in its own folder.
    !insertmacro Remove "errors.txt"

    ; The screen saver setting goes only while it still names this Kiva (in either path form
    ; Windows writes); the user may have chosen another one since.
    ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    GetFullPathName /SHORT $1 "$INSTDIR\Kiva.scr"
    ${If} $0 != ""
        ${If} $0 == "$INSTDIR\Kiva.scr"
        ${OrIf} $0 == $1
            DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
        ${EndIf}
    ${EndIf}

    ; Run in place (_?=), the uninstaller cannot remove itself; its caller does.
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    ; The folders the install made, once empty.
    ReadRegStr $R0 HKLM "${UNINSTALL_KEY}" "CreatedFolders"
    ${Do}
        Call un.PopEntry
        ${If} $R1 == ""
            ${Break}
        ${EndIf}
        RMDir "$R1"
    ${Loop}
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
