# Turns text files into C++ character arrays, so that the program carries them.
#
# As a function:  velmora_embed_texts(<output.cpp> <symbol> <file> [<symbol> <file> ...])
# adds a build rule that writes <output.cpp> with one
#   extern const char <symbol>[] = "...";
# per file, rebuilt whenever a file changes. The same file run with
# cmake -P does the writing.

if(CMAKE_SCRIPT_MODE_FILE)
  string(REPLACE "|" ";" EMBED_PAIRS "${EMBED_PAIRS}")
  set(content "// Written by the build from text files; edit those instead.\n")
  list(LENGTH EMBED_PAIRS n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET EMBED_PAIRS ${i} symbol)
    list(GET EMBED_PAIRS ${j} file)
    file(READ "${file}" text)
    string(REPLACE "\r" "" text "${text}")
    string(FIND "${text}" ")velmora_text\"" clash)
    if(NOT clash EQUAL -1)
      message(FATAL_ERROR "${file} holds the raw string delimiter")
    endif()
    string(APPEND content "extern const char ${symbol}[];\n")
    string(APPEND content "const char ${symbol}[] = R\"velmora_text(${text})velmora_text\";\n")
  endforeach()
  file(WRITE "${EMBED_OUTPUT}.tmp" "${content}")
  file(COPY_FILE "${EMBED_OUTPUT}.tmp" "${EMBED_OUTPUT}" ONLY_IF_DIFFERENT)
  file(REMOVE "${EMBED_OUTPUT}.tmp")
  return()
endif()

set(VELMORA_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

function(velmora_embed_texts output)
  set(pairs ${ARGN})
  set(files)
  set(abs_pairs)
  list(LENGTH pairs n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET pairs ${i} symbol)
    list(GET pairs ${j} file)
    get_filename_component(file "${file}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND files "${file}")
    list(APPEND abs_pairs "${symbol}" "${file}")
  endforeach()
  string(REPLACE ";" "|" pairs_arg "${abs_pairs}")
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} "-DEMBED_OUTPUT=${output}" "-DEMBED_PAIRS=${pairs_arg}"
            -P ${VELMORA_EMBED_SCRIPT}
    DEPENDS ${files} ${VELMORA_EMBED_SCRIPT}
    COMMENT "Embedding texts into ${output}"
    VERBATIM)
endfunction()
