# Fonts, the 2D overlay, 2D drawing and its batch, frame-buffer textures and text textures: on a
# real context under Xvfb, with the fonts the build copies into the data folder.
vt_add_test(engine engine_fonts_test GL
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GngFontTest.cpp
  DEPS vt_engine)
if(TARGET vt_fonts)
  add_dependencies(engine_fonts_test vt_fonts)
endif()
vt_add_test(engine engine_draw2d_batch_test GL
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GngDraw2DBatchTest.cpp
  DEPS vt_engine)
if(TARGET vt_fonts)
  add_dependencies(engine_draw2d_batch_test vt_fonts)
endif()
vt_add_test(engine engine_fbo_texture_test GL
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GngFBOTextureTest.cpp
  DEPS vt_engine)
if(TARGET vt_fonts)
  add_dependencies(engine_fbo_texture_test vt_fonts)
endif()
