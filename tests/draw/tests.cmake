# SPDX-License-Identifier: MIT
# The golden-image test replays tests/data/draw_scene.txt through the zel
# tool's own drawing commands, so it compiles them in.
zel_use_cli_commands(${target})
target_compile_definitions(${target} PRIVATE ZEL_DRAW_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
