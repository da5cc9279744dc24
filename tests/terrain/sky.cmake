# Sky, sun, geo-referenced nodes, forest and shadows.
vt_add_test(terrain terrain_sky_test SOURCES GgSkyTest.cpp DEPS vt_terrain)
vt_add_test(terrain terrain_sun_test SOURCES VntSunTest.cpp DEPS vt_terrain)
vt_add_test(terrain terrain_geo_node_test SOURCES GgGeoGfxNodeTest.cpp DEPS vt_terrain)
vt_add_test(terrain terrain_forest_test SOURCES GgForestGenTest.cpp DEPS vt_terrain)
vt_add_test(terrain terrain_tree_tile_test SOURCES GgTreeTileTest.cpp DEPS vt_terrain)
vt_add_test(terrain terrain_shadow_test SOURCES GgShadowObjectTest.cpp DEPS vt_terrain)
vt_add_test(terrain terrain_forest_gl_test SOURCES GgForestGLTest.cpp DEPS vt_terrain GL)
