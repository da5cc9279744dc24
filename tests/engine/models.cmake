# Model files: the GNG2 frame, reader and writer. Headless: no GL context.
vt_add_test(engine engine_models_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/GngNativeIOTest.cpp
  DEPS vt_engine)
