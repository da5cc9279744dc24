# Scene-graph foundations: sphere tests and matrix products.
vt_add_bench(bench_engine_scene SOURCES ${CMAKE_CURRENT_LIST_DIR}/SceneBench.cpp DEPS vt_engine)
