# A second copy of the engine for processors with popcnt, BMI1 and BMI2 (every
# x86-64 processor of the last decade or so): the same sources compiled for
# those instructions, chosen by `main` at start when the processor has them
# and runs them fast. The portable build cannot use them, and they make the
# same search in some 9 % less time.
#
# The copy's objects are linked into one object whose own symbols are then
# made local, so that the two copies never meet: a symbol of the copy that
# stayed global or weak would merge with the portable copy's at the final
# link, and one copy would then run the other's code. The copy must have no
# static initialiser either, since those run before the choice and could
# execute instructions the processor lacks. cmake/check-fast-copy.cmake
# refuses an object that breaks either rule.
find_program(TALVORN_LD NAMES ld)
set(TALVORN_FAST_COPY OFF)
if(TALVORN_DISPATCH AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$" AND CMAKE_BUILD_TYPE STREQUAL "Release"
   AND NOT TALVORN_M32 AND NOT TALVORN_SANITIZE AND NOT TALVORN_TSAN AND NOT TALVORN_NATIVE
   AND CMAKE_OBJCOPY AND CMAKE_OBJDUMP AND TALVORN_LD)
  set(TALVORN_FAST_COPY ON)
  add_library(talvorn_fast_objects OBJECT ${CORE_SOURCES} src/main.cpp)
  target_include_directories(talvorn_fast_objects PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(talvorn_fast_objects PRIVATE talvorn_own_flags)
  target_compile_options(talvorn_fast_objects PRIVATE -mpopcnt -mbmi -mbmi2 -fvisibility=hidden
                                                      -fvisibility-inlines-hidden)
  # g++ marks an inline variable (a table defined in a header) as a unique
  # symbol, which stays global when the hidden ones are made local; as a
  # weak one it is made local with them
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(talvorn_fast_objects PRIVATE -fno-gnu-unique)
  endif()
  target_compile_definitions(talvorn_fast_objects PRIVATE TALVORN_FAST_COPY ${TALVORN_RELEASE_NDEBUG})
  set(FAST_OBJECT ${CMAKE_BINARY_DIR}/talvorn_fast.o)
  add_custom_command(OUTPUT ${FAST_OBJECT}
    COMMAND ${TALVORN_LD} -r --force-group-allocation -o ${FAST_OBJECT} $<TARGET_OBJECTS:talvorn_fast_objects>
    COMMAND ${CMAKE_OBJCOPY} --localize-hidden ${FAST_OBJECT}
    COMMAND ${CMAKE_COMMAND} -DOBJECT=${FAST_OBJECT} -DOBJDUMP=${CMAKE_OBJDUMP}
            -P ${CMAKE_SOURCE_DIR}/cmake/check-fast-copy.cmake
    DEPENDS talvorn_fast_objects $<TARGET_OBJECTS:talvorn_fast_objects> ${CMAKE_SOURCE_DIR}/cmake/check-fast-copy.cmake
    COMMAND_EXPAND_LISTS
    COMMENT "Linking the popcnt/BMI2 copy of the engine"
    VERBATIM)
  add_custom_target(talvorn_fast_copy DEPENDS ${FAST_OBJECT})
  add_dependencies(talvorn talvorn_fast_copy)
  target_link_libraries(talvorn PRIVATE ${FAST_OBJECT})
  target_compile_definitions(talvorn PRIVATE TALVORN_HAS_FAST_COPY)
endif()
