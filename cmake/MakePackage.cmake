# Lays out dist/ as the install folder and zips it: the programs from BIN, the data files from
# SRC/dist-data (Edition.ini, empty.swf, Share\, Template\ ...), the shipped templates from
# TEMPLATES into Template\, with the signer's subject (the file SUBJECT) as "Publisher" of the
# packed Edition.ini so the updaters trust the suite's own modules.
# Also writes installed.nsh next to dist/: the installer's file list and the uninstaller's. A
# shipped template's files are put in place only where its folder holds no template, or one with
# its ID and a version that is not newer: a template the server brought (a newer version of ours)
# or the user's own in a folder of that name is never overwritten by a reinstall or an update.
set(_dist "${BIN}/../dist")
file(REMOVE_RECURSE "${_dist}")
file(MAKE_DIRECTORY "${_dist}/Menu" "${_dist}/Share" "${_dist}/Template")
file(COPY "${BIN}/" DESTINATION "${_dist}")
if(EXISTS "${SRC}/dist-data")
  file(COPY "${SRC}/dist-data/" DESTINATION "${_dist}")
endif()
if(TEMPLATES AND EXISTS "${TEMPLATES}")
  file(COPY "${TEMPLATES}/" DESTINATION "${_dist}/Template")
endif()

file(READ "${SUBJECT}" _subject)
string(STRIP "${_subject}" _subject)
if(_subject STREQUAL "")
  message(FATAL_ERROR "no signer subject in ${SUBJECT}")
endif()
file(READ "${_dist}/Edition.ini" _edition)
if(_edition MATCHES "Publisher=")
  string(REGEX REPLACE "Publisher=[^\r\n]*" "Publisher=${_subject}" _edition "${_edition}")
else()
  string(REGEX REPLACE "\\[GLOBAL\\]\r?\n" "[GLOBAL]\r\nPublisher=${_subject}\r\n" _edition "${_edition}")
endif()
file(WRITE "${_dist}/Edition.ini" "${_edition}")

# version.xml: the installed versions as the program updater records them, every file the site
# offers (all but Edition.ini and the templates; the updater's own file under the name its new
# copy arrives as) at this build's version, so a fresh installation asks the site only for what a
# later release changes. The same bytes as site/publish.py's --local-manifest for this release.
file(GLOB_RECURSE _offered RELATIVE "${_dist}" "${_dist}/*")
set(_entries)
foreach(_f ${_offered})
  string(TOLOWER "${_f}" _lower)
  if(_lower STREQUAL "edition.ini" OR _lower STREQUAL "version.xml" OR _lower MATCHES "^template/")
    continue()
  endif()
  if(_lower STREQUAL "renova.exe")
    set(_f "Renovalt.exe")
  endif()
  string(REPLACE "/" "\\" _w "${_f}")
  list(APPEND _entries "${_w}")
endforeach()
list(SORT _entries)
set(_manifest "<?xml version=\"1.0\" encoding=\"gb2312\" standalone=\"yes\" ?>\n<files>\n")
foreach(_e ${_entries})
  string(REPLACE "&" "&amp;" _e "${_e}")
  string(REPLACE "<" "&lt;" _e "${_e}")
  string(REPLACE ">" "&gt;" _e "${_e}")
  string(APPEND _manifest "    <file>\n        <path>${_e}</path>\n        <version>${VERSION}</version>\n    </file>\n")
endforeach()
string(APPEND _manifest "</files>\n")
file(WRITE "${_dist}/version.xml" "${_manifest}")

# installed.nsh: LUMORA_INSTALL_FILES puts every file and folder of dist/ in place,
# LUMORA_REMOVE_FILES removes exactly those (deepest first; folders only when empty).
file(GLOB_RECURSE _files RELATIVE "${_dist}" "${_dist}/*")
file(GLOB_RECURSE _all RELATIVE "${_dist}" LIST_DIRECTORIES true "${_dist}/*")
set(_dirs)
foreach(_p ${_all})
  if(IS_DIRECTORY "${_dist}/${_p}")
    list(APPEND _dirs "${_p}")
  endif()
endforeach()
list(SORT _files)
list(SORT _dirs)
set(_in "!macro LUMORA_INSTALL_FILES\n")
foreach(_d ${_dirs})
  string(REPLACE "/" "\\" _w "${_d}")
  string(APPEND _in "  CreateDirectory \"$INSTDIR\\${_w}\"\n")
endforeach()
# Template\<folder>\ with a template.info: its ID and Version (plain digits in the GBK file).
# Reading a missing key sets the error flag, which the installer reads as a failed write: the flag
# is kept as it was before the reads.
set(_guarded)
foreach(_d ${_dirs})
  if(_d MATCHES "^Template/[^/]+$" AND EXISTS "${_dist}/${_d}/template.info")
    file(STRINGS "${_dist}/${_d}/template.info" _id REGEX "^ID=")
    file(STRINGS "${_dist}/${_d}/template.info" _version REGEX "^Version=")
    string(REGEX REPLACE "^ID=([0-9]+).*" "\\1" _id "${_id}")
    string(REGEX REPLACE "^Version=([0-9]+).*" "\\1" _version "${_version}")
    list(APPEND _guarded "${_d}")
    set(_id_${_d} "${_id}")
    set(_version_${_d} "${_version}")
  endif()
endforeach()
set(_open "")
foreach(_f ${_files})
  string(REPLACE "/" "\\" _w "${_f}")
  get_filename_component(_abs "${_dist}/${_f}" ABSOLUTE)
  get_filename_component(_parent "${_f}" DIRECTORY)
  if(NOT _parent STREQUAL _open)
    if(NOT _open STREQUAL "")
      string(APPEND _in "  \${EndIf}\n")
      set(_open "")
    endif()
    list(FIND _guarded "${_parent}" _g)
    if(_g GREATER -1)
      string(REPLACE "/" "\\" _wd "${_parent}")
      set(_info "$INSTDIR\\${_wd}\\template.info")
      string(APPEND _in "  ; ${_wd}: ID ${_id_${_parent}}, version ${_version_${_parent}}\n"
        "  StrCpy $R0 1\n"
        "  \${If} \${FileExists} \"${_info}\"\n"
        "    StrCpy $R3 0\n"
        "    IfErrors 0 +2\n"
        "      StrCpy $R3 1\n"
        "    ReadINIStr $R1 \"${_info}\" \"Template\" \"ID\"\n"
        "    ReadINIStr $R2 \"${_info}\" \"Template\" \"Version\"\n"
        "    ClearErrors\n"
        "    \${If} $R3 == 1\n"
        "      SetErrors\n"
        "    \${EndIf}\n"
        "    \${If} $R1 <> ${_id_${_parent}}\n"
        "    \${OrIf} $R2 > ${_version_${_parent}}\n"
        "      StrCpy $R0 0\n"
        "    \${EndIf}\n"
        "  \${EndIf}\n"
        "  \${If} $R0 == 1\n")
      set(_open "${_parent}")
    endif()
  endif()
  if(NOT _open STREQUAL "")
    string(APPEND _in "  ")
  endif()
  string(APPEND _in "  File \"/oname=$INSTDIR\\${_w}\" \"${_abs}\"\n")
endforeach()
if(NOT _open STREQUAL "")
  string(APPEND _in "  \${EndIf}\n")
endif()
string(APPEND _in "!macroend\n!macro LUMORA_REMOVE_FILES\n")
foreach(_f ${_files})
  string(REPLACE "/" "\\" _w "${_f}")
  string(APPEND _in "  Delete \"$INSTDIR\\${_w}\"\n")
endforeach()
list(REVERSE _dirs)
foreach(_d ${_dirs})
  string(REPLACE "/" "\\" _w "${_d}")
  string(APPEND _in "  RMDir \"$INSTDIR\\${_w}\"\n")
endforeach()
string(APPEND _in "!macroend\n")
file(WRITE "${BIN}/../installed.nsh" "${_in}")

file(REMOVE "${OUT}")
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf "${OUT}" --format=zip .
                WORKING_DIRECTORY "${_dist}" RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "packing failed")
endif()
message(STATUS "Packed ${OUT}")
