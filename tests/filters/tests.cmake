# SPDX-License-Identifier: MIT
# The convolve command's matrix parsing (kernel files, inline matrices, the
# default divisor) is tested through the tool's own command code.
zel_use_cli_commands(${target})
