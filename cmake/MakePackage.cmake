# Lays out dist/ as the install folder and zips it: the programs from BIN, the data files from
# SRC/dist-data (Edition.ini, empty.swf, Share\, Template\ ...).
set(_dist "${BIN}/../dist")
file(REMOVE_RECURSE "${_dist}")
file(MAKE_DIRECTORY "${_dist}/Menu" "${_dist}/Share" "${_dist}/Template")
file(COPY "${BIN}/" DESTINATION "${_dist}")
if(EXISTS "${SRC}/dist-data")
  file(COPY "${SRC}/dist-data/" DESTINATION "${_dist}")
endif()
file(REMOVE "${OUT}")
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf "${OUT}" --format=zip .
                WORKING_DIRECTORY "${_dist}" RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "packing failed")
endif()
message(STATUS "Packed ${OUT}")
