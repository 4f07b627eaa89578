; The Lumora installer: per user, without elevation, into the user's local programs folder, so that
; every program may write its settings and generated folders into its own folder.
; Built by the Windows builds (target "installer"), which pass:
;   TARGET (x86-unicode | amd64-unicode), VERSION, COMPANY, DIST (the laid-out install folder),
;   HELPERS (CloseSuite.exe), GENERATED (installed.nsh), SRCDIR (the icon), OUTFILE, SIGN and
;   SIGNDIR (the signer).
; /S installs or uninstalls silently (tests, administrators who deploy it).

Unicode true
Target ${TARGET}
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true
ManifestSupportedOS all

!define PRODUCT "Lumora"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Lumora"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define RUN_VALUE "Duskwall"
!define SUITE_KEY "Software\lumora"
; The install's own mark in its folder: it names the folder it was written for. Only a folder
; that carries it (and names itself there) is one whose common-named subfolders the programs made.
!define MARKER "_lumora_install.ini"

Name "${PRODUCT}"
Caption "${PRODUCT} ${VERSION} 安装"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=2052 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=2052 "CompanyName" "${COMPANY}"
VIAddVersionKey /LANG=2052 "FileDescription" "${PRODUCT} 安装程序"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "LegalCopyright" "Copyright (C) 2026 ${COMPANY}"

; The installer and the uninstaller are signed like the programs.
!finalize '"${SIGN}" sign "${SIGNDIR}" "%1"'
!uninstfinalize '"${SIGN}" sign "${SIGNDIR}" "%1"'

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "${GENERATED}/installed.nsh"

!define MUI_ICON "${SRCDIR}/lumora/win/res/ico128_lumora.ico"
!define MUI_UNICON "${SRCDIR}/lumora/win/res/ico128_lumora.ico"
!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TEXT "此程序将引导你完成 ${PRODUCT} ${VERSION} 的安装。$\r$\n$\r$\n${PRODUCT} 将安装到你自己的用户文件夹中，不需要管理员权限。正在运行的 ${PRODUCT} 程序会先被关闭。$\r$\n$\r$\n点击 [下一步(N)] 继续。"
!define MUI_FINISHPAGE_RUN "$INSTDIR\Lumora.exe"
!define MUI_FINISHPAGE_RUN_TEXT "运行 ${PRODUCT}"

!insertmacro MUI_PAGE_WELCOME
; Leaving the folder page already shows where the install goes (see ChooseInstallFolder).
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE ChooseInstallFolder
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

; Ends the running programs of the suite as the program updater does (WM_QUIT to the identified
; windows, so the host restores the user's wallpaper), asks the other programs running from the
; folder too and waits up to 15 seconds for all of them. Files of a program still running could be
; neither replaced nor removed, so the user may retry or give up; in silent mode it gives up (exit
; code 2) instead of leaving a half-done folder. FLAGS: /uninstall also sets back a wallpaper or
; screensaver that lies in the folder.
!macro CLOSE_SUITE FLAGS
  SetOutPath "$PLUGINSDIR"
  File "${HELPERS}/CloseSuite.exe"
  ${Do}
    ExecWait '"$PLUGINSDIR\CloseSuite.exe" 15000 "$INSTDIR" ${FLAGS}' $0
    ${If} $0 == 0
      ${Break}
    ${EndIf}
    ${If} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${PRODUCT} 的程序仍在运行。请关闭它们后重试。" /SD IDCANCEL IDCANCEL`
      Abort "${PRODUCT} 的程序仍在运行。"
    ${EndIf}
  ${Loop}
  SetOutPath "$TEMP"
!macroend

; A Run value belongs to this installation when it names its host, quoted or not.
!macro REMOVE_RUN_VALUE ROOT
  ReadRegStr $0 ${ROOT} "${RUN_KEY}" "${RUN_VALUE}"
  ${If} $0 == "$INSTDIR\Duskwall.exe"
  ${OrIf} $0 == '"$INSTDIR\Duskwall.exe"'
    DeleteRegValue ${ROOT} "${RUN_KEY}" "${RUN_VALUE}"
  ${EndIf}
!macroend

Function .onInit
  InitPluginsDir
FunctionEnd

; $0 = 1 when the folder $1 holds anything (a missing folder holds nothing).
Function FolderHoldsSomething
  StrCpy $0 0
  ClearErrors
  FindFirst $2 $3 "$1\*.*"
  ${DoUntil} ${Errors}
    ${If} $3 != "."
    ${AndIf} $3 != ".."
    ${AndIf} $3 != ""
      StrCpy $0 1
      ${Break}
    ${EndIf}
    FindNext $2 $3
  ${Loop}
  FindClose $2
FunctionEnd

; The chosen folder is used as it is when it is empty, missing or already this suite's install
; (its mark, or the programs of an install made before the mark); any other folder (a drive, the
; Documents folder) gets a "Lumora" subfolder, as the uninstaller removes generated folders with
; common names. $R9 = 1 when the folder may carry the mark: it is new or empty, already marked, or
; an unmarked older install in a folder named "Lumora"; an older install in any other folder (it
; may hold the user's own folders of those names) stays unmarked.
Function ChooseInstallFolder
  ${Do}
    StrCpy $R9 1
    ${If} ${FileExists} "$INSTDIR\${MARKER}"
      ${Break}
    ${EndIf}
    ${If} ${FileExists} "$INSTDIR\Lumora.exe"
      ${GetFileName} "$INSTDIR" $1
      ${If} $1 != "${PRODUCT}"
        StrCpy $R9 0
      ${EndIf}
      ${Break}
    ${EndIf}
    StrCpy $1 "$INSTDIR"
    Call FolderHoldsSomething
    ${If} $0 == 0
      ${Break}
    ${EndIf}
    ; "D:\" ends in its separator; every other folder does not.
    StrCpy $1 "$INSTDIR" "" -1
    ${If} $1 == "\"
      StrCpy $INSTDIR "$INSTDIR${PRODUCT}"
    ${Else}
      StrCpy $INSTDIR "$INSTDIR\${PRODUCT}"
    ${EndIf}
  ${Loop}
FunctionEnd

Section "Install"
  SetShellVarContext current
  Call ChooseInstallFolder
  !insertmacro CLOSE_SUITE ""
  CreateDirectory "$INSTDIR"
  ClearErrors
  !insertmacro LUMORA_INSTALL_FILES
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  ; UTF-16 with a byte-order mark, so that the folder's name is kept whatever the code page.
  ${If} $R9 == 1
    FileOpen $0 "$INSTDIR\${MARKER}" w
    FileWriteUTF16LE /BOM $0 "[Lumora]$\r$\nFolder=$INSTDIR$\r$\n"
    FileClose $0
  ${EndIf}
  ${If} ${Errors}
    MessageBox MB_OK|MB_ICONSTOP "无法写入 $INSTDIR。" /SD IDOK
    Abort "无法写入 $INSTDIR。"
  ${EndIf}
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\Lumora.exe" "" "$INSTDIR\Lumora.exe" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Lumora.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

Function un.onInit
  InitPluginsDir
FunctionEnd

Section "Uninstall"
  SetShellVarContext current
  !insertmacro CLOSE_SUITE "/uninstall"

  ; Autostart: the per-user value, and the machine-wide one where this user may remove it.
  !insertmacro REMOVE_RUN_VALUE HKCU
  !insertmacro REMOVE_RUN_VALUE HKLM
  DeleteRegValue HKCU "${SUITE_KEY}" "screensaver"
  DeleteRegKey /ifempty HKCU "${SUITE_KEY}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"

  ; What the installer put there, then what the programs make in their own folder: generated
  ; desktops and screensavers, downloaded templates and menus, settings and update leftovers.
  ; The user's photos live outside the program folder and are never touched. Folders with common
  ; names are removed whole only where the install's mark names this folder: in a folder that an
  ; older installer accepted as it was (a drive, Documents) they may be the user's own, and only
  ; what is left empty goes.
  !insertmacro LUMORA_REMOVE_FILES
  ReadINIStr $0 "$INSTDIR\${MARKER}" "Lumora" "Folder"
  ${If} $0 == "$INSTDIR"
    RMDir /r "$INSTDIR\Wallpaper"
    RMDir /r "$INSTDIR\Screensaver"
    RMDir /r "$INSTDIR\Template"
    RMDir /r "$INSTDIR\Share"
    RMDir /r "$INSTDIR\Menu"
    RMDir /r "$INSTDIR\Ravelin"
    RMDir /r "$INSTDIR\Shortcut"
    Delete "$INSTDIR\Wallpaper.ini"
  ${Else}
    RMDir "$INSTDIR\Wallpaper"
    RMDir "$INSTDIR\Screensaver"
    RMDir "$INSTDIR\Template"
    RMDir "$INSTDIR\Share"
    RMDir "$INSTDIR\Menu"
    RMDir "$INSTDIR\Ravelin"
    RMDir "$INSTDIR\Shortcut"
  ${EndIf}
  RMDir /r "$INSTDIR\_lumora_kept"
  RMDir /r "$INSTDIR\_lumora_template_new"
  RMDir /r "$INSTDIR\_lumora_template_kept"
  Delete "$INSTDIR\${MARKER}"
  Delete "$INSTDIR\Glowpane.ini"
  Delete "$INSTDIR\Glowpane.ini.new"
  ; The host's record of the user's background (left by one that crashed: CloseSuite has put the
  ; background back from it by now) and the copies an older host kept in the folder.
  Delete "$INSTDIR\UserBackground.ini"
  Delete "$INSTDIR\UserBackground.ini.new"
  Delete "$INSTDIR\UserWallpaper.*"
  Delete "$INSTDIR\Renovalt.exe"
  Delete "$INSTDIR\_lumora_version.xml"
  Delete "$INSTDIR\_lumoraMenu_version.xml"
  Delete "$INSTDIR\_lumora_kept.log"
  Delete "$INSTDIR\_lumora_template_kept.log"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
