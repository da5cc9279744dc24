# Engine foundations: matrices, camera and frustum, geodesy, nodes, LOD, animation,
# render state and their records. Headless: no GL context.
vt_add_test(engine engine_scene_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/GngMatrixTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GngFrustumTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GngGeodesyTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GngNodeTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GngLODGroupTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GngAnimationTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GngStateTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GngByteStreamTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GngTrackballTest.cpp
  DEPS vt_engine)
