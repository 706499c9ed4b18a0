# Writes OUTPUT, a C++ file holding the bytes of the runtime files that the toolchain carries
# built in. PRESENT names, separated by commas, those of them that exist in RUNTIME_DIR; the
# others are recorded as absent.
#   cmake -DRUNTIME_DIR=<folder> -DPRESENT=<names> -DOUTPUT=<file.cpp> -P EmbedRuntimeFiles.cmake

cmake_minimum_required(VERSION 3.25)

set(text "// Generated at build time from the ZavikBasicRuntime folder; do not edit.\n")
string(APPEND text "#include \"compiler/codegen/EmbeddedRuntimeFiles.h\"\n\n")
string(APPEND text "namespace ZavikBasic::Compiler {\n")

foreach(entry "EmbeddedRuntimeHeader;ZavikBasicRuntime.h" "EmbeddedRuntimeLinkLibraries;link-libraries.txt")
  list(GET entry 0 function)
  list(GET entry 1 name)
  set(path "${RUNTIME_DIR}/${name}")
  string(APPEND text "\n// ${name}\n")
  string(REPLACE "," ";" present "${PRESENT}")
  if("${name}" IN_LIST present)
    file(READ "${path}" hex HEX)
    string(LENGTH "${hex}" digits)
    math(EXPR size "${digits} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    # Sixteen bytes a line.
    string(REPEAT "0x..," 16 line)
    string(REGEX REPLACE "(${line})" "\\1\n    " bytes "${bytes}")
    string(APPEND text "static const unsigned char k${function}[] = {\n    ${bytes}0x00};\n")
    string(APPEND text "std::optional<QByteArray> ${function}() {\n")
    string(APPEND text "    return QByteArray(reinterpret_cast<const char*>(k${function}), ${size});\n}\n")
  else()
    string(APPEND text "std::optional<QByteArray> ${function}() { return std::nullopt; }\n")
  endif()
endforeach()

string(APPEND text "\n}  // namespace ZavikBasic::Compiler\n")

# Rewrite only on change, so that an unchanged input causes no recompilation.
file(WRITE "${OUTPUT}.new" "${text}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
