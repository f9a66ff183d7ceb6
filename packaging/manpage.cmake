# Makes vellomar-batch's manual page from its --help with help2man, the sweep
# command's help as a section of its own, compressed as Debian wants it.
# cmake -DBATCH=<vellomar-batch> -DHELP2MAN=<help2man> -DVERSION=<v> -DOUTPUT=<page.1.gz> -P manpage.cmake
execute_process(COMMAND ${BATCH} sweep --help OUTPUT_VARIABLE sweep_help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${BATCH} sweep --help failed")
endif()
string(REPLACE "\\" "\\e" sweep_help "${sweep_help}")
file(WRITE ${OUTPUT}.include "[SWEEPS]\n.nf\n${sweep_help}.fi\n")
execute_process(COMMAND ${HELP2MAN} --no-info --version-string=${VERSION} --include=${OUTPUT}.include
  --name "runs the Model Vellomar opinion model without a window"
  --output=${OUTPUT}.page ${BATCH} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man failed on ${BATCH}")
endif()
execute_process(COMMAND gzip -9nc ${OUTPUT}.page OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip failed on ${OUTPUT}.page")
endif()
