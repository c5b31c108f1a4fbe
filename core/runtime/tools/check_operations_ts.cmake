# Fails when the UI's operation map differs from the one the manifest generates.
# usage: cmake -DGENERATED=FILE -DCOMMITTED=FILE -P check_operations_ts.cmake
file(READ "${GENERATED}" generated)
file(READ "${COMMITTED}" committed)
if(NOT generated STREQUAL committed)
  message(FATAL_ERROR "${COMMITTED} differs from core/runtime/operations.manifest; "
                      "run `cmake --build build --target update_operations_ts` and commit it")
endif()
