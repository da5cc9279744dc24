# Scene holder, render traversal, drawable nodes, picking, sorted groups and the shadow
# visitor. The traversal logic runs headless against a recorder; drawing, picking and
# display lists need a context.
vt_add_test(engine engine_render_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GngRenderVisitorTest.cpp ${CMAKE_CURRENT_LIST_DIR}/GngDrawableTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GngRenderCallsTest.cpp
  DEPS vt_engine)
vt_add_test(engine engine_render_gl_test GL
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GngRenderGLTest.cpp
  DEPS vt_engine)
# One frame of a mixed scene: GL state after each draw, at the frame's end, and pixels,
# against the reference of the plain traversal.
vt_add_test(engine engine_render_frame_gl_test GL
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GngRenderFrameGLTest.cpp
  DEPS vt_engine)
