# Builds the project template archive: the template folder, the fixed empty folders and any
# extra built files (placed at the archive root), zipped with a fixed time stamp.
# Run with -P and: TEMPLATE_DIR, STAGING_DIR, OUTPUT, EMPTY_FOLDERS, EXTRA_FILES (lists).
file(REMOVE_RECURSE "${STAGING_DIR}")
file(MAKE_DIRECTORY "${STAGING_DIR}")
file(COPY "${TEMPLATE_DIR}/" DESTINATION "${STAGING_DIR}")
foreach(folder IN LISTS EMPTY_FOLDERS)
  file(MAKE_DIRECTORY "${STAGING_DIR}/${folder}")
endforeach()
foreach(extra IN LISTS EXTRA_FILES)
  if(NOT EXISTS "${extra}")
    message(FATAL_ERROR "project template: the extra file ${extra} does not exist")
  endif()
  file(COPY "${extra}" DESTINATION "${STAGING_DIR}")
endforeach()
file(GLOB entries RELATIVE "${STAGING_DIR}" "${STAGING_DIR}/*")
list(SORT entries)
file(REMOVE "${OUTPUT}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E tar cf "${OUTPUT}" --format=zip "--mtime=2020-01-01 00:00:00 UTC" -- ${entries}
  WORKING_DIRECTORY "${STAGING_DIR}"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "project template: zipping ${OUTPUT} failed")
endif()
