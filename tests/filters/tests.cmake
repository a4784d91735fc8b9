# The convolve command's matrix parsing (kernel files, inline matrices, the
# default divisor) is tested through the tool's own command code.
target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cli/registry.cpp ${PROJECT_SOURCE_DIR}/cli/filter_commands.cpp
  ${PROJECT_SOURCE_DIR}/cli/kernel_file.cpp)
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cli)
