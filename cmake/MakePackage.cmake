# Lays out dist/ as the install folder and zips it: the programs from BIN, the data files from
# SRC/dist-data (Edition.ini, empty.swf, Share\, Template\ ...).
set(_dist "${BIN}/../dist")
file(REMOVE_RECURSE "${_dist}")
file(MAKE_DIRECTORY "${_dist}/Menu" "${_dist}/Share" "${_dist}/Template")
file(COPY "${BIN}/" DESTINATION "${_dist}")
if(EXISTS "${SRC}/dist-data")
  file(COPY "${SRC}/dist-data/" DESTINATION "${_dist}")
endif()
# The signer the updaters accept: empty keeps refusing every downloaded module.
if(EXISTS "${_dist}/Edition.ini")
  file(READ "${_dist}/Edition.ini" _ini)
  string(REGEX REPLACE "Publisher=[^\r\n]*" "Publisher=${PUBLISHER}" _ini "${_ini}")
  file(WRITE "${_dist}/Edition.ini" "${_ini}")
endif()
file(REMOVE "${OUT}")
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf "${OUT}" --format=zip .
                WORKING_DIRECTORY "${_dist}" RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "packing failed")
endif()
message(STATUS "Packed ${OUT}")
