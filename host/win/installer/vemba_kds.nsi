; The Windows installer of the kitchen screen, made by scripts/build-windows.sh with NSIS:
;   makensis -DVERSION=0.1.0 -DBUILD=17 -DAPPDIR=<runnable folder> -DOUTFILE=<setup.exe> vemba_kds.nsi
; (-DCOMPRESSOR=zlib packs faster; -DFAIL_AFTER_CLOSE makes a build whose installation fails once the
; program is closed: the tests' broken update.)
;
; A per-user installation, no administrator: the program goes to the user's programs folder
; (%LOCALAPPDATA%\Programs\Vemba KDS), gets a Start-menu entry, an entry in the installed programs
; with its uninstaller, and starts at log-on unless that is turned off.
;
; Command line (read here, not by NSIS, which knows only its own /S and /D=):
;   /SILENT, /VERYSILENT    no pages; the program is started when the installation is done
;   /SUPPRESSMSGBOXES       no questions (every message has its silent answer)
;   /NORESTART              accepted; the installation never restarts Windows
;   /CLOSEAPPLICATIONS      accepted; a running program is always closed first
;   /LOG=<file>             the installation's log is written to that file
;   /NOAUTOSTART            no start at log-on (also the check box on the components page)
; The program's self-update starts it with the first five. An update keeps the start at log-on as the
; installation before it left it. The program is replaced as a whole: the new files are unpacked
; beside it first and swapped in; anything failing leaves the installed version as it was, and a
; program that was running is started again.
;
; The uninstaller takes /SILENT (or NSIS's /S), /LOG=<file> and /PURGE (also delete the settings,
; the protected store with the device's key, kept updates and logs); without /PURGE (or its check box)
; the settings and the protected store stay, so a reinstalled screen comes back bound.

Unicode true
Target amd64-unicode
ManifestDPIAware true
ManifestSupportedOS Win10
RequestExecutionLevel user
!ifndef COMPRESSOR
  !define COMPRESSOR "/SOLID lzma"
!endif
SetCompressor ${COMPRESSOR}
!if "${COMPRESSOR}" == "/SOLID lzma"
  SetCompressorDictSize 16
!endif

!ifndef VERSION
  !error "VERSION is not defined (makensis -DVERSION=...)"
!endif
!ifndef BUILD
  !error "BUILD is not defined (makensis -DBUILD=...)"
!endif
!ifndef APPDIR
  !error "APPDIR is not defined (makensis -DAPPDIR=<the runnable folder>)"
!endif
!ifndef FILEVERSION
  !error "FILEVERSION is not defined (makensis -DFILEVERSION=major.minor.patch.build)"
!endif
!ifndef OUTFILE
  !define OUTFILE "vemba-kds-setup-${VERSION}.exe"
!endif
!ifndef ICON
  ; makensis works in the script's folder.
  !define ICON "../resources/vemba_kds.ico"
!endif

!define PRODUCT "Vemba Кухня"
!define EXE "vemba_kds.exe"
!define UNINSTALLER "uninstall.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\VembaKDS"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define RUN_VALUE "VembaKDS"
!define SETTINGS_KEY "Software\Vemba\kds"
; The program holds this named mutex while it runs.
!define MUTEX "VembaApp-kds"
; How long the program is given to close after it was asked to, in quarter seconds.
!define CLOSE_WAIT 80

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "WinMessages.nsh"
!include "Sections.nsh"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Vemba KDS"
; An update goes where the installed version is.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Vemba"
VIProductVersion "${FILEVERSION}"
VIAddVersionKey /LANG=1049 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1049 "CompanyName" "Vemba"
VIAddVersionKey /LANG=1049 "FileDescription" "${PRODUCT}: установка"
VIAddVersionKey /LANG=1049 "FileVersion" "${VERSION}+${BUILD}"
VIAddVersionKey /LANG=1049 "ProductVersion" "${VERSION}+${BUILD}"
VIAddVersionKey /LANG=1049 "LegalCopyright" "Vemba"

Var LogFile
Var SilentArg
Var NoAutostart
Var Purge
Var WasRunning
Var ProgramPid

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\${EXE}"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

; ---- the log ----

!macro Log text
  Push `${text}`
  !ifdef __UNINSTALL__
    Call un.WriteLog
  !else
    Call WriteLog
  !endif
!macroend
!define Log "!insertmacro Log"

; One line with the time; nothing when no /LOG= was given.
!macro WriteLogFunction prefix
Function ${prefix}WriteLog
  Exch $0
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  Push $6
  Push $7
  Push $8
  ${If} $LogFile != ""
    ${GetTime} "" "L" $2 $3 $4 $5 $6 $7 $8
    ClearErrors
    FileOpen $1 $LogFile a
    ${IfNot} ${Errors}
      FileSeek $1 0 END
      FileWrite $1 "$4-$3-$2 $6:$7:$8 $0$\r$\n"
      FileClose $1
    ${EndIf}
  ${EndIf}
  Pop $8
  Pop $7
  Pop $6
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro WriteLogFunction ""
!insertmacro WriteLogFunction "un."

; ---- the command line ----

; Splits the parameters the way Windows does for a program (spaces outside double quotes end an
; argument; the quotes themselves are dropped) and notes the switches this installer knows.
!macro ReadCommandLineFunction prefix
Function ${prefix}ReadCommandLine
  Push $0
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  ${GetParameters} $0
  StrLen $1 $0
  StrCpy $2 0   ; position
  ${Do}
    ; skip blanks
    ${DoWhile} $2 < $1
      StrCpy $3 $0 1 $2
      ${IfThen} $3 != " " ${|} ${ExitDo} ${|}
      IntOp $2 $2 + 1
    ${Loop}
    ${IfThen} $2 >= $1 ${|} ${ExitDo} ${|}
    StrCpy $4 ""  ; the argument
    StrCpy $5 0   ; inside quotes
    ${DoWhile} $2 < $1
      StrCpy $3 $0 1 $2
      ${If} $3 == '"'
        IntOp $5 1 - $5
      ${ElseIf} $3 == " "
      ${AndIf} $5 = 0
        ${ExitDo}
      ${Else}
        StrCpy $4 "$4$3"
      ${EndIf}
      IntOp $2 $2 + 1
    ${Loop}
    ; StrCmp is case-insensitive, as Windows switches are.
    StrCpy $3 $4 5
    ${If} $4 == "/SILENT"
    ${OrIf} $4 == "/VERYSILENT"
    ${OrIf} $4 == "/S"
      StrCpy $SilentArg 1
    ${ElseIf} $3 == "/LOG="
      StrCpy $LogFile $4 "" 5
    ${ElseIf} $4 == "/NOAUTOSTART"
      StrCpy $NoAutostart 1
    ${ElseIf} $4 == "/PURGE"
      StrCpy $Purge 1
    ${EndIf}
  ${Loop}
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro ReadCommandLineFunction ""
!insertmacro ReadCommandLineFunction "un."

; ---- closing a running program ----

; 1 on the stack when a copy of the program runs in this session (it holds the mutex).
!macro ProgramRunningFunction prefix
Function ${prefix}ProgramRunning
  Push $0
  System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${MUTEX}") p .r0'
  ${If} $0 P<> 0
    System::Call 'kernel32::CloseHandle(p r0)'
    StrCpy $0 1
  ${Else}
    StrCpy $0 0
  ${EndIf}
  Exch $0
FunctionEnd
!macroend
!insertmacro ProgramRunningFunction ""
!insertmacro ProgramRunningFunction "un."

; Asks every visible top-level window of a process named vemba_kds.exe to close and notes the
; process in $ProgramPid.
!macro AskWindowsToCloseFunction prefix
Function ${prefix}AskWindowsToClose
  Push $0
  Push $1
  Push $2
  Push $3
  Push $4
  StrCpy $0 0
  ${Do}
    System::Call 'user32::FindWindowExW(p 0, p r0, p 0, p 0) p .r0'
    ${IfThen} $0 P= 0 ${|} ${ExitDo} ${|}
    System::Call 'user32::IsWindowVisible(p r0) i .r1'
    ${If} $1 <> 0
      System::Call 'user32::GetWindowThreadProcessId(p r0, *i .r1)'
      ; PROCESS_QUERY_LIMITED_INFORMATION
      System::Call 'kernel32::OpenProcess(i 0x1000, i 0, i r1) p .r2'
      ${If} $2 P<> 0
        System::Call 'kernel32::QueryFullProcessImageNameW(p r2, i 0, w .r3, *i ${NSIS_MAX_STRLEN})'
        System::Call 'kernel32::CloseHandle(p r2)'
        ${GetFileName} $3 $4
        ${If} $4 == "${EXE}"
          StrCpy $ProgramPid $1
          ${Log} "asking the window of process $1 to close"
          System::Call 'user32::PostMessageW(p r0, i ${WM_CLOSE}, p 0, p 0)'
        ${EndIf}
      ${EndIf}
    ${EndIf}
  ${Loop}
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro AskWindowsToCloseFunction ""
!insertmacro AskWindowsToCloseFunction "un."

; Closes a running program: asks its window to close, waits, then ends it. $WasRunning tells
; whether it was running. Errors set when it is still running.
!macro CloseProgramFunction prefix
Function ${prefix}CloseProgram
  Push $0
  Push $1
  ClearErrors
  StrCpy $WasRunning 0
  StrCpy $ProgramPid ""
  Call ${prefix}ProgramRunning
  Pop $0
  ${If} $0 = 1
    StrCpy $WasRunning 1
    ${Log} "the program is running: asking it to close"
    Call ${prefix}AskWindowsToClose
    StrCpy $1 0
    ${Do}
      Sleep 250
      IntOp $1 $1 + 1
      Call ${prefix}ProgramRunning
      Pop $0
      ${IfThen} $0 = 0 ${|} ${ExitDo} ${|}
      ${If} $1 = 8
      ${AndIf} $ProgramPid == ""
        ; Its window may not have been made yet.
        Call ${prefix}AskWindowsToClose
      ${EndIf}
    ${LoopUntil} $1 >= ${CLOSE_WAIT}
    ${If} $0 = 1
    ${AndIf} $ProgramPid != ""
      ${Log} "the program did not close: ending process $ProgramPid"
      ; PROCESS_TERMINATE | SYNCHRONIZE
      System::Call 'kernel32::OpenProcess(i 0x00100001, i 0, i $ProgramPid) p .r1'
      ${If} $1 P<> 0
        System::Call 'kernel32::TerminateProcess(p r1, i 1)'
        System::Call 'kernel32::WaitForSingleObject(p r1, i 10000)'
        System::Call 'kernel32::CloseHandle(p r1)'
      ${EndIf}
      Sleep 500
      Call ${prefix}ProgramRunning
      Pop $0
    ${EndIf}
    ClearErrors
    ${If} $0 = 1
      ${Log} "the program is still running"
      SetErrors
    ${Else}
      ${Log} "the program is closed"
    ${EndIf}
  ${EndIf}
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro CloseProgramFunction ""
!insertmacro CloseProgramFunction "un."

; ---- installing ----


; Puts the installed version back and starts it again when it was running; ends the installer with
; exit code 3.
Function InstallFailed
  ${Log} "the installation failed: the installed version stays"
  SetOutPath "$TEMP"
  RMDir /r "$INSTDIR.new"
  ${If} ${FileExists} "$INSTDIR.old\${EXE}"
  ${AndIfNot} ${FileExists} "$INSTDIR\${EXE}"
    RMDir /r "$INSTDIR"
    Rename "$INSTDIR.old" "$INSTDIR"
  ${EndIf}
  ${If} $WasRunning = 1
  ${AndIf} ${FileExists} "$INSTDIR\${EXE}"
    ${Log} "starting the installed version again"
    SetOutPath "$INSTDIR"
    Exec '"$INSTDIR\${EXE}"'
    SetOutPath "$TEMP"
  ${EndIf}
  MessageBox MB_OK|MB_ICONSTOP "Не удалось установить ${PRODUCT} ${VERSION}. Установленная версия осталась." /SD IDOK
  SetErrorLevel 3
  Quit
FunctionEnd

Section "${PRODUCT}" SecProgram
  SectionIn RO
  Call CloseProgram
  ${If} ${Errors}
    Call InstallFailed
  ${EndIf}
!ifdef FAIL_AFTER_CLOSE
  ${Log} "this build fails here on purpose"
  Call InstallFailed
!endif

  ; The new files beside the installed ones, then swapped in.
  ${GetParent} "$INSTDIR" $0
  CreateDirectory $0
  RMDir /r "$INSTDIR.new"
  RMDir /r "$INSTDIR.old"
  SetOverwrite on
  ClearErrors
  SetOutPath "$INSTDIR.new"
  File /r "${APPDIR}/*"
  WriteUninstaller "$INSTDIR.new\${UNINSTALLER}"
  ${If} ${Errors}
    Call InstallFailed
  ${EndIf}
  ${Log} "unpacked into $INSTDIR.new"
  SetOutPath "$TEMP"
  ClearErrors
  ${If} ${FileExists} "$INSTDIR\*.*"
    Rename "$INSTDIR" "$INSTDIR.old"
    ${If} ${Errors}
      Call InstallFailed
    ${EndIf}
  ${EndIf}
  Rename "$INSTDIR.new" "$INSTDIR"
  ${If} ${Errors}
    Call InstallFailed
  ${EndIf}
  RMDir /r "$INSTDIR.old"
  ${Log} "installed into $INSTDIR"

  SetOutPath "$INSTDIR"
  CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}+${BUILD}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Vemba"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /SILENT'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Запускать при входе в Windows" SecAutostart
  WriteRegStr HKCU "${RUN_KEY}" "${RUN_VALUE}" '"$INSTDIR\${EXE}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "StartAtLogon" "1"
  ${Log} "starts at log-on"
SectionEnd

Section "-finish"
  ${IfNot} ${SectionIsSelected} ${SecAutostart}
    DeleteRegValue HKCU "${RUN_KEY}" "${RUN_VALUE}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "StartAtLogon" "0"
    ${Log} "does not start at log-on"
  ${EndIf}
  ; After a silent installation (the self-update) the new version starts by itself; after one with
  ; pages the finish page offers it.
  ${If} ${Silent}
    ${Log} "starting $INSTDIR\${EXE}"
    SetOutPath "$INSTDIR"
    Exec '"$INSTDIR\${EXE}"'
  ${EndIf}
  ${Log} "done"
SectionEnd

; After the sections, whose numbers it uses.
Function .onInit
  StrCpy $SilentArg 0
  StrCpy $NoAutostart 0
  StrCpy $Purge 0
  Call ReadCommandLine
  ${If} $SilentArg = 1
    SetSilent silent
  ${EndIf}
  ${If} $LogFile != ""
    ${GetParent} $LogFile $0
    CreateDirectory $0
  ${EndIf}
  ${Log} "installing Vemba KDS ${VERSION}+${BUILD} (silent $SilentArg)"
  ; An update keeps the start at log-on as the installation before it left it.
  ClearErrors
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "StartAtLogon"
  ${IfNot} ${Errors}
  ${AndIf} $0 == "0"
    StrCpy $NoAutostart 1
  ${EndIf}
  ${If} $NoAutostart = 1
    !insertmacro UnselectSection ${SecAutostart}
  ${EndIf}
FunctionEnd

; ---- uninstalling ----


Section "un.${PRODUCT}"
  SectionIn RO
  Call un.CloseProgram
  ${If} ${Errors}
    MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} не закрылась; удаление отменено." /SD IDOK
    SetErrorLevel 3
    Quit
  ${EndIf}
  SetOutPath "$TEMP"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  DeleteRegValue HKCU "${RUN_KEY}" "${RUN_VALUE}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  RMDir /r "$INSTDIR"
  ${Log} "removed $INSTDIR"
SectionEnd

Section /o "un.Удалить настройки и ключ привязки экрана" SecPurge
  DeleteRegKey HKCU "${SETTINGS_KEY}"
  DeleteRegKey /ifempty HKCU "Software\Vemba"
  RMDir /r "$LOCALAPPDATA\Vemba\kds"
  RMDir /r "$LOCALAPPDATA\Vemba\updates\kds"
  ${Log} "removed the settings, the protected store and kept updates"
SectionEnd

Function un.onInit
  StrCpy $SilentArg 0
  StrCpy $Purge 0
  Call un.ReadCommandLine
  ${If} $SilentArg = 1
    SetSilent silent
  ${EndIf}
  ${Log} "uninstalling Vemba KDS from $INSTDIR (purge $Purge)"
  ${If} $Purge = 1
    !insertmacro SelectSection ${SecPurge}
  ${EndIf}
FunctionEnd
