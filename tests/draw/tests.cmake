# The golden-image test replays tests/data/draw_scene.txt through the zel
# tool's own drawing commands, so it compiles them in.
target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cli/registry.cpp ${PROJECT_SOURCE_DIR}/cli/draw_commands.cpp)
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cli)
target_compile_definitions(${target} PRIVATE ZEL_DRAW_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
