# cmake -DINPUT=boot_loader.bin -DOUTPUT=boot_loader_bytes.cpp -P embed_boot_loader.cmake
# Turns the assembled boot sector into the C++ array that boot_loader.h declares.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR bytes "${digits} / 2")
if(NOT bytes EQUAL 512)
  message(FATAL_ERROR "boot loader is ${bytes} bytes, not 512")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${hex}")
file(WRITE ${OUTPUT}
  "// Generated from tools/backup/format/boot_loader.asm by embed_boot_loader.cmake.\n"
  "#include \"tools/backup/format/boot_loader.h\"\n\n"
  "namespace kirva::backup {\n"
  "extern const std::array<uint8_t, 512> kBootLoaderSector = {${body}};\n"
  "}  // namespace kirva::backup\n")
