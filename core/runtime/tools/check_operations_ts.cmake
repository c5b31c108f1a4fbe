# Fails when a committed UI file differs from the one the build generates: the operation map
# (from the manifest) or the record interfaces (from the records declaration).
# usage: cmake -DGENERATED=FILE -DCOMMITTED=FILE [-DSOURCE=FILE -DUPDATE_TARGET=NAME] -P check_operations_ts.cmake
if(NOT SOURCE)
  set(SOURCE core/runtime/operations.manifest)
endif()
if(NOT UPDATE_TARGET)
  set(UPDATE_TARGET update_operations_ts)
endif()
file(READ "${GENERATED}" generated)
file(READ "${COMMITTED}" committed)
if(NOT generated STREQUAL committed)
  message(FATAL_ERROR "${COMMITTED} differs from ${SOURCE}; "
                      "run `cmake --build build --target ${UPDATE_TARGET}` and commit it")
endif()
