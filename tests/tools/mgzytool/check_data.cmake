# Rebuilds the catalogue from the shipped workbook with the maintenance
# command and compares it with the shipped catalogue.
# cmake -DTOOL=<vantoril-mgzytool> -DDATA=<platform/data> -DWORK=<scratch> -P check_data.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(settings "{")
foreach(name LOGFILE ENCODING POLICYPATH JSONFILE TVMAKEFILE PLMAKEFILE KSMAKEFILE
             KSMAKEFILE_SERVER VERSION)
  string(APPEND settings "\"${name}\": \"${WORK}/${name}\", ")
endforeach()
string(APPEND settings "\"MGZYFILE\": \"${WORK}/mgzy.json\", \"EXCELFILE\": \"${DATA}/mgzy.xlsx\"}")
file(WRITE "${WORK}/settings.json" "${settings}")

execute_process(COMMAND ${CMAKE_COMMAND} -E env VANTORIL_SETTINGS=${WORK}/settings.json ${TOOL}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the maintenance command failed on ${DATA}/mgzy.xlsx")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/mgzy.json" "${DATA}/mgzy.json"
                RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "${DATA}/mgzy.json does not match mgzy.xlsx: rebuild it with "
                      "vantoril-mgzytool")
endif()
