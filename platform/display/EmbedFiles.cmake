# Writes a C++ source that holds each input file as a byte array, for WebAssets.
# cmake -DOUTPUT=<file.cpp> -DINPUTS=<served=source;served=source;...> -P EmbedFiles.cmake
# Each input is the path the page asks for ("app.js", "vendor/morphdom.js") and the file
# that holds it.
set(source "// Generated from the files of web/ at build time; do not edit.\n")
string(APPEND source "#include \"platform/display/WebAssets.h\"\n\nnamespace display {\n\nnamespace {\n")
set(table "")
set(index 0)
foreach(input IN LISTS INPUTS)
  string(FIND "${input}" "=" separator)
  string(SUBSTRING "${input}" 0 ${separator} name)
  math(EXPR start "${separator} + 1")
  string(SUBSTRING "${input}" ${start} -1 path)
  file(READ "${path}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  # A trailing zero keeps an empty file's array legal; the size leaves it out.
  string(APPEND source "const unsigned char file${index}[] = {${bytes}0x00};\n")
  string(APPEND table "    {\"/${name}\", file${index}, ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()
string(APPEND source "} // namespace\n\nconst EmbeddedFile embeddedWebFiles[] = {\n${table}};\n")
string(APPEND source "const std::size_t embeddedWebFileCount = ${index};\n\n} // namespace display\n")
file(WRITE "${OUTPUT}.new" "${source}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
