# lumarin_settings_header(OUTPUT): the generated header, from the settings' variables as they are
# when it is called. Every value becomes a C++ string literal that holds its bytes unchanged; a
# value with a control character stops the configuration with a message naming the setting.
#
# Also runs as a script, for the tests: cmake -D<SETTING>=<value>... -DOUTPUT=<file> -P <this file>

set(LUMARIN_SETTINGS START_PAGE_ADDRESS VIDEO_SITE_ADDRESS SOCIAL_SITE_ADDRESS
  CONTACT_PHONE_NUMBER CONTACT_EMAIL_ADDRESS WEB_VIEW_HOME_PAGE SEARCH_ADDRESS)
set(LUMARIN_SETTINGS_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/src/lumarin_config.h.in)

# The body of a string literal holding the bytes of VALUE: \ and " escaped, bytes above 127 as
# three-digit octal escapes (byte for byte, whatever the compiler's character sets).
function(lumarin_string_literal_body setting value out)
  string(HEX "${value}" hex)
  string(LENGTH "${hex}" length)
  set(body "")
  set(at 0)
  while(at LESS length)
    string(SUBSTRING "${hex}" ${at} 2 byte)
    math(EXPR code "0x${byte}")
    if(code LESS 32 OR code EQUAL 127)
      message(FATAL_ERROR "${setting} holds a control character (byte 0x${byte}): "
        "the settings are single lines of text")
    elseif(code EQUAL 34)
      string(APPEND body "\\\"")
    elseif(code EQUAL 92)
      string(APPEND body "\\\\")
    elseif(code GREATER 127)
      math(EXPR high "${code} / 64")
      math(EXPR middle "${code} / 8 % 8")
      math(EXPR low "${code} % 8")
      string(APPEND body "\\${high}${middle}${low}")
    else()
      string(ASCII ${code} character)
      string(APPEND body "${character}")
    endif()
    math(EXPR at "${at} + 2")
  endwhile()
  set(${out} "${body}" PARENT_SCOPE)
endfunction()

function(lumarin_settings_header output)
  # Shadowed in this scope only: the template takes the escaped values.
  foreach(setting IN LISTS LUMARIN_SETTINGS)
    lumarin_string_literal_body(${setting} "${${setting}}" body)
    set(${setting} "${body}")
  endforeach()
  configure_file(${LUMARIN_SETTINGS_TEMPLATE} ${output} @ONLY)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  lumarin_settings_header("${OUTPUT}")
endif()
