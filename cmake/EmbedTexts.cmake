# Build step (cmake -P): writes the *.md files of a folder into a C++ file as byte-exact strings, one
# `const std::string_view <stem>` per file (declared extern in HEADER) in the namespace NAMESPACE, every byte escaped so
# that nothing in a text (quotes, backslashes, "??" trigraph-like runs, NUL) can change it.
# Usage: cmake -DOUTPUT=out.cpp -DNAMESPACE=a::b -DHEADER=path/texts.hpp -DFOLDER=texts -P EmbedTexts.cmake

file(GLOB FILES ${FOLDER}/*.md)
list(SORT FILES)

set(out "// Generated from the text files beside the code; edit those, not this.\n")
string(APPEND out "#include \"${HEADER}\"\n\nnamespace ${NAMESPACE} {\n\n")
foreach(file IN LISTS FILES)
  get_filename_component(stem ${file} NAME_WE)
  file(READ ${file} hex HEX)
  string(LENGTH "${hex}" hex_length)
  string(APPEND out "static const char ${stem}_bytes[] =\n")
  if(hex_length EQUAL 0)
    string(APPEND out "    \"\"")
  endif()
  set(at 0)
  while(at LESS hex_length)
    string(SUBSTRING "${hex}" ${at} 64 chunk)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" chunk "${chunk}")
    string(APPEND out "    \"${chunk}\"\n")
    math(EXPR at "${at} + 64")
  endwhile()
  string(APPEND out ";\nconst std::string_view ${stem}{${stem}_bytes, sizeof ${stem}_bytes - 1};\n\n")
endforeach()
string(APPEND out "}  // namespace ${NAMESPACE}\n")

# Rewritten only when it changes, so that an unchanged text recompiles nothing.
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
  if(old STREQUAL out)
    return()
  endif()
endif()
file(WRITE ${OUTPUT} "${out}")
