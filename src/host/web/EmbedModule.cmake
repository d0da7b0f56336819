# Writes a wasm module into a line of script, as hex digits, for the page to carry:
#   cmake -DINPUT=module.wasm -DOUTPUT=module.js -DNAME=estirpeSpeakerModule -P EmbedModule.cmake
file(READ "${INPUT}" bytes HEX)
file(WRITE "${OUTPUT}" "// Made by the build from ${INPUT}.\nModule.${NAME} = '${bytes}';\n")
