# Zips the files of a skin folder into a skin archive of the library, with paths relative to the
# folder and a fixed time stamp, as saving a skin from a project zips the project's skin folder.
# Run with -P and: FOLDER, OUTPUT.
file(GLOB_RECURSE entries LIST_DIRECTORIES false RELATIVE "${FOLDER}" "${FOLDER}/*")
if(NOT entries)
  message(FATAL_ERROR "skin archive: the folder ${FOLDER} holds no files")
endif()
list(SORT entries)
file(REMOVE "${OUTPUT}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E tar cf "${OUTPUT}" --format=zip "--mtime=2025-03-01 00:00:00 UTC" -- ${entries}
  WORKING_DIRECTORY "${FOLDER}"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "skin archive: zipping ${OUTPUT} failed")
endif()
