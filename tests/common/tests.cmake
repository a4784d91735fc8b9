# SPDX-License-Identifier: MIT
# The SIMD tests once more under ZEL_SIMD=baseline, which caps the level of
# every kernel for the whole process.
if(NOT CMAKE_CROSSCOMPILING)
  add_test(NAME SimdEnvironment.Baseline COMMAND ${target} --gtest_filter=Simd.*)
  set_tests_properties(SimdEnvironment.Baseline PROPERTIES ENVIRONMENT ZEL_SIMD=baseline)
endif()
