# The text operations join the robustness table once their family is built.
if(EXISTS ${PROJECT_SOURCE_DIR}/win/text.cpp)
  target_compile_definitions(${target} PRIVATE ZEL_ROBUST_HAVE_TEXT)
endif()
