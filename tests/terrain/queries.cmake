# Prefetch around a point and the ray through a window pixel.
vt_add_test(terrain terrain_prefetch_test SOURCES GgPrefetchTest.cpp DEPS vt_terrain)
add_dependencies(terrain_prefetch_test vt_demo_terrain)
vt_add_test(terrain terrain_prefetch_gl_test SOURCES GgPrefetchGLTest.cpp DEPS vt_terrain GL)
vt_add_test(terrain terrain_ray_test SOURCES GgRayIntersectTest.cpp DEPS vt_terrain)
add_dependencies(terrain_ray_test vt_demo_terrain)
# The triangle grid of each TIN level against the search it replaces.
vt_add_test(terrain terrain_triangle_grid_test SOURCES GgTriangleGridTest.cpp DEPS vt_terrain)
add_dependencies(terrain_triangle_grid_test vt_demo_terrain)
