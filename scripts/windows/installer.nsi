; The Windows installer of Wellnote #1, made on Debian by makensis (cmake/windows.cmake,
; target wellnote_setup). It puts the program, its launcher, its data and the read-me
; under Program Files, a Start menu entry for every user that starts the launcher
; (scripts/windows/launcher.cpp: the program then runs in each user's own folder,
; %LOCALAPPDATA%\Wellnote), and the entry of Add/Remove Programs. The uninstaller removes
; exactly these, and leaves the users' folders. /S installs or uninstalls silently.
; The build gives: VERSION, PROGRAM, LAUNCHER, README, DATA (the data folder), DATA_FILES
; (an include listing its files, see DATA_FILE below), ICON and OUTFILE.

Unicode true
ManifestDPIAware true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!define NAME "Wellnote #1"
!define FOLDER "Wellnote"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${FOLDER}"
!define SHORTCUT "$SMPROGRAMS\${NAME}.lnk"

Name "${NAME}"
OutFile "${OUTFILE}"
BrandingText "${NAME} ${VERSION}"
InstallDir "$PROGRAMFILES\${FOLDER}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"

!include "MUI2.nsh"
!include "FileFunc.nsh"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TEXT "Setup will install ${NAME}, an illustrated presentation over animated water, \
  with music, for every user of this computer.$\r$\n$\r$\nEach user's settings and log go into a folder \
  of their own, %LOCALAPPDATA%\${FOLDER}, which uninstalling leaves.$\r$\n$\r$\nClick Next to continue."
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\Read me.txt"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Show Read me.txt"
!define MUI_FINISHPAGE_NOREBOOTSUPPORT
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; DATA_FILES holds one line `!insertmacro ${DATA_FILE} "name"` for each file of the data
; folder; the install and the uninstall each name the macro DATA_FILE stands for.
!macro DATA_FILE_INSTALL name
  File "${DATA}/${name}"
!macroend
!macro DATA_FILE_REMOVE name
  Delete "$INSTDIR\data\${name}"
!macroend

Function .onInit
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetShellVarContext all
FunctionEnd

Section "Install"
  SetOutPath "$INSTDIR"
  File "/oname=wellnote.exe" "${PROGRAM}"
  File "/oname=launcher.exe" "${LAUNCHER}"
  File "/oname=Read me.txt" "${README}"
  SetOutPath "$INSTDIR\data"
  !define DATA_FILE DATA_FILE_INSTALL
  !include "${DATA_FILES}"
  !undef DATA_FILE
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortCut "${SHORTCUT}" "$INSTDIR\launcher.exe" "" "$INSTDIR\wellnote.exe" 0 SW_SHOWNORMAL "" \
    "An illustrated presentation over animated water, with music"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\wellnote.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; A file someone else put in the folder stays, and so does the folder then. The entry
; of Add/Remove Programs goes last, once everything else is gone.
Section "Uninstall"
  Delete "${SHORTCUT}"
  !define DATA_FILE DATA_FILE_REMOVE
  !include "${DATA_FILES}"
  !undef DATA_FILE
  RMDir "$INSTDIR\data"
  Delete "$INSTDIR\wellnote.exe"
  Delete "$INSTDIR\launcher.exe"
  Delete "$INSTDIR\Read me.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
