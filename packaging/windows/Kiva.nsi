; The Windows installer: Kiva.scr, ZRObject.dll and platform.cfg into Program Files\Kiva, Kiva as
; the user's screen saver (a choice, on by default) and an entry in Apps / Programs and Features.
; scripts/package runs makensis with these defined:
;   VERSION    the project version, e.g. 1.0.0
;   PUBLISHER  the vendor's company name
;   COPYRIGHT  the vendor's copyright line
;   BIN        the folder with the three files (the cross build's bin/)
;   ICON       the program's icon (Kiva.ico, from the art build)
;   OUTFILE    the installer to write
; /S installs silently, and the uninstaller's /S uninstalls silently.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kiva"
!define DESKTOP_KEY "Control Panel\Desktop"
; SystemParametersInfo: SPI_SETSCREENSAVEACTIVE, written to the profile and announced.
!define SPI_SETSCREENSAVEACTIVE 17
!define SPIF_UPDATE_AND_SEND 3

Name "Kiva"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Kiva"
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

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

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

Function .onInit
    SetRegView 64
    !insertmacro RequireAdmin "Installing"
FunctionEnd

Function un.onInit
    SetRegView 64
    !insertmacro RequireAdmin "Uninstalling"
FunctionEnd

Section "Kiva screen saver" SecProgram
    SectionIn RO
    SetOutPath "$INSTDIR"
    File "${BIN}\Kiva.scr"
    File "${BIN}\ZRObject.dll"
    File "${BIN}\platform.cfg"
    WriteUninstaller "$INSTDIR\Uninstall.exe"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Kiva"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Kiva.scr,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Make Kiva my screen saver" SecScreenSaver
    WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$INSTDIR\Kiva.scr"
    WriteRegStr HKCU "${DESKTOP_KEY}" "ScreenSaveActive" "1"
    ; Tells the running session, not only the next one.
    System::Call 'user32::SystemParametersInfoW(i ${SPI_SETSCREENSAVEACTIVE}, i 1, p 0, i ${SPIF_UPDATE_AND_SEND})'
SectionEnd

Section "Uninstall"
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

    Delete "$INSTDIR\Kiva.scr"
    Delete "$INSTDIR\ZRObject.dll"
    Delete "$INSTDIR\platform.cfg"
    Delete "$INSTDIR\errors.txt"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
