# Fails when the metainfo names a screenshot at an address that can never answer: a reserved
# name (.example, .invalid, .test, localhost), which no software centre can download.
file(READ "${METAINFO}" text)
string(REGEX MATCHALL "<image[^>]*>[^<]*</image>" images "${text}")
foreach(image IN LISTS images)
  if(image MATCHES "://([^/:]+\\.)?(example|invalid|test|localhost)[/:<]")
    message(FATAL_ERROR "${METAINFO}: a screenshot at a reserved address: ${image}")
  endif()
endforeach()
