# cmake -DOUT=FILE.cpp -DFILES=NAME=PATH|NAME=PATH... -P embed.cmake: writes a source that
# holds each file's bytes under its name, as the StarterFile table of tools/starter.h; a
# name given twice holds its files one after the other. The starter issue of `ombrel new` is
# built into the tool this way, so that an installed tool needs no files beside it.
string(REPLACE "|" ";" files "${FILES}")
set(names "")
foreach(entry IN LISTS files)
  string(FIND "${entry}" "=" split)
  string(SUBSTRING "${entry}" 0 ${split} name)
  math(EXPR start "${split} + 1")
  string(SUBSTRING "${entry}" ${start} -1 path)
  list(FIND names "${name}" index)
  if(index EQUAL -1)
    list(LENGTH names index)
    list(APPEND names "${name}")
    set(bytes_${index} "")
  endif()
  file(READ "${path}" bytes HEX)
  string(APPEND bytes_${index} "${bytes}")
endforeach()
set(arrays "")
set(table "")
set(index 0)
foreach(name IN LISTS names)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes_${index}}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n    "
         bytes "${bytes}")
  string(APPEND arrays "constexpr unsigned char starter_file_${index}[] = {\n    ${bytes}};\n")
  string(APPEND table "    {\"${name}\", starter_file_${index}, sizeof starter_file_${index}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUT}.new"
  "// Made by tools/embed.cmake from the starter issue's sources.\n"
  "#include \"tools/starter.h\"\n\n"
  "namespace {\n${arrays}}  // namespace\n\n"
  "const StarterFile STARTER_FILES[] = {\n${table}};\n"
  "const int STARTER_FILE_COUNT = ${index};\n")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
