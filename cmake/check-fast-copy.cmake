# The copy of the engine for newer processors is linked into every build,
# and static initialisers run before `main` chooses a copy: one in the copy
# could execute instructions the processor lacks. Only `TalvornFastMain` may
# stay visible at the final link among the copy's own symbols: a global
# (g), unique (u) or weak (w) definition would merge with the portable
# copy's symbol of the same name.
# Usage: cmake -DOBJECT=file.o -DOBJDUMP=objdump -P check-fast-copy.cmake
execute_process(COMMAND ${OBJDUMP} -h ${OBJECT} OUTPUT_VARIABLE sections RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot read the sections of ${OBJECT}")
endif()
if(sections MATCHES "init_array|\\.ctors")
  message(FATAL_ERROR "the popcnt/BMI2 copy of the engine has a static initialiser")
endif()
execute_process(COMMAND ${OBJDUMP} -t ${OBJECT} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot read the symbols of ${OBJECT}")
endif()
string(REGEX MATCHALL "\n[0-9a-f]+ ([gu]| w)[^\n]*" visible "${symbols}")
foreach(s ${visible})
  if(NOT s MATCHES "TalvornFastMain$")
    message(FATAL_ERROR "the popcnt/BMI2 copy of the engine exports a symbol:${s}")
  endif()
endforeach()
