# Render traversal: cull and draw of a generated scene per frame, and its GL call count.
vt_add_bench(bench_engine_render SOURCES ${CMAKE_CURRENT_LIST_DIR}/RenderBench.cpp DEPS vt_engine)
