# cmake -DINPUT=file -DOUTPUT=file.gz -P gzip_file.cmake: a reproducible gzip (no name, no time)
# for the files a Debian package keeps compressed.
execute_process(COMMAND gzip -n -9 -c ${INPUT} OUTPUT_FILE ${OUTPUT}.part RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${OUTPUT}.part)
  message(FATAL_ERROR "gzip failed on ${INPUT}")
endif()
file(RENAME ${OUTPUT}.part ${OUTPUT})
