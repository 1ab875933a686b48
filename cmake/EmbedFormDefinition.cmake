# cmake -DCLASS=... -DINPUT=... -DOUTPUT=... -P EmbedFormDefinition.cmake
# Writes a C++ source that registers the text of INPUT as the stored form
# definition of CLASS, under the name of INPUT's file. Bytes, not a string
# literal: any text survives.
file(READ ${INPUT} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
string(REGEX REPLACE "(('\\\\x..',){16})" "\\1\n    " bytes "${bytes}")
get_filename_component(name ${INPUT} NAME)
file(WRITE ${OUTPUT}.tmp
"// Generated from ${INPUT}; edit that file instead.
#include \"FormResources.h\"

namespace {
const char Text[] = {
    ${bytes}};
const TFormResource Registration(\"${CLASS}\", \"${name}\", std::string_view(Text, sizeof Text));
}  // namespace
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
