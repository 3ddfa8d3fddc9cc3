# Writes OUT: a C++ file registering the bytes of IN under the resource NAME.
file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" hexlen)
math(EXPR size "${hexlen} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE "${OUT}" "// Generated from ${IN}; do not edit.\n#include \"platform/forms/Forms.h\"\nnamespace {\nconst char Data[] = {\n${bytes}0};\nconst TResourceRegistration Registration(\"${NAME}\", Data, ${size});\n}  // namespace\n")
