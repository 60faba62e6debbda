# Validates the metainfo with the system's appstreamcli and fails on every issue it reports but
# those the project cannot mend without a web site of its own:
#   url-homepage-missing  (appstream 1.0): there is no homepage to name yet;
#   unknown-tag developer (appstream before 1.0): the developer tag came with 1.0, which asks
#                         for it.
execute_process(COMMAND ${APPSTREAMCLI} validate --no-net --pedantic ${METAINFO}
                OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status)
string(REGEX MATCHALL "(^|\n)[EWIP]: [^ \n]+ [^\n]*" issues "${out}")
set(unexpected "")
foreach(issue IN LISTS issues)
  string(STRIP "${issue}" issue)
  if(issue MATCHES "^W: [^ ]+ url-homepage-missing$" OR
     issue MATCHES "^I: [^ ]+ unknown-tag developer$")
    continue()
  endif()
  string(APPEND unexpected "\n  ${issue}")
endforeach()
if(unexpected)
  message(FATAL_ERROR "${METAINFO}:${unexpected}\n${out}")
endif()
# A failure without a single issue line: a file it could not read, a validator that broke.
if(NOT status EQUAL 0 AND NOT issues)
  message(FATAL_ERROR "appstreamcli failed (${status}) and named no issue:\n${out}")
endif()
message(STATUS "${out}")
