# The release package: bin/ laid out as the install folder, plus the data files, zipped.
add_custom_target(package_zip
  COMMAND ${CMAKE_COMMAND} -DBIN=${CMAKE_BINARY_DIR}/bin -DSRC=${CMAKE_SOURCE_DIR}
          -DOUT=${CMAKE_BINARY_DIR}/Lumora-release.zip "-DPUBLISHER=${LUMORA_PUBLISHER}" -P ${CMAKE_SOURCE_DIR}/cmake/MakePackage.cmake
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Packing the install folder")
get_property(_programs GLOBAL PROPERTY LUMORA_PROGRAMS)
if(_programs)
  add_dependencies(package_zip ${_programs})
endif()
