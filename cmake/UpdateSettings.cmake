# The updater's build settings checked and turned into C++: keys as "ID:HEX" (the 32 bytes
# of an Ed25519 public key, so a 64-byte secret key is refused by its length) and HTTPS
# addresses without a trailing "/". Used by src/CMakeLists.txt and by the test that runs
# this file in script mode (tests/update/build_settings_test.py).

# Sets `out` to the C++ initializers {"id", {0x.., ...}}, of every key of the list `keys`.
function(tavelo_update_key_entries keys out)
  if("${keys}" STREQUAL "")
    message(FATAL_ERROR "TAVELO_UPDATE_KEYS names no key: the feed could never verify")
  endif()
  set(entries "")
  foreach(key IN LISTS keys)
    if(NOT key MATCHES "^([A-Za-z0-9_.-]+):([0-9a-fA-F]+)$")
      message(FATAL_ERROR "TAVELO_UPDATE_KEYS: \"${key}\" is not ID:HEX")
    endif()
    set(key_id "${CMAKE_MATCH_1}")
    string(TOLOWER "${CMAKE_MATCH_2}" key_hex)
    string(LENGTH "${key_hex}" key_length)
    if(NOT key_length EQUAL 64)
      message(FATAL_ERROR
        "TAVELO_UPDATE_KEYS: the key \"${key_id}\" has ${key_length} hexadecimal digits, not the 64 of a public key")
    endif()
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," key_bytes "${key_hex}")
    string(APPEND entries "{\"${key_id}\", {${key_bytes}}}, ")
  endforeach()
  set(${out} "${entries}" PARENT_SCOPE)
endfunction()

# Stops the configuration unless `value` is an HTTPS address with a host and no trailing
# "/", made only of characters that need no escape in a C++ string.
function(tavelo_update_check_address name value)
  if(NOT "${value}" MATCHES "^https://[A-Za-z0-9._~:/?#@!$&'()*+,=%-]*[^/]$" OR "${value}" MATCHES "^https://[/:]")
    message(FATAL_ERROR "${name}: \"${value}\" is not an HTTPS address without a trailing /")
  endif()
endfunction()

# Script mode, for the test: KEYS and ADDRESS given with -D; prints the entries.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(DEFINED KEYS)
    tavelo_update_key_entries("${KEYS}" entries)
    message("${entries}")
  endif()
  if(DEFINED ADDRESS)
    tavelo_update_check_address(ADDRESS "${ADDRESS}")
  endif()
endif()
