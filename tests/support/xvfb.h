// SPDX-License-Identifier: MIT
// An Xvfb server for the scope of a test (Linux only): started with its own
// screen, named through DISPLAY while it lives, stopped at the end. When Xvfb
// is not installed, Name() is empty and the test skips.
#pragma once

#ifndef _WIN32
#include <sys/types.h>

#include <string>
#include <vector>

namespace zeltest {

class XvfbServer {
public:
    // screen is Xvfb's "WxHxD"; extra arguments follow it (for example "-cc", "3").
    explicit XvfbServer(const std::string& screen, const std::vector<std::string>& extra = {});
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":N", or empty when no server could be started.
    const std::string& Name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
    bool hadDisplay_ = false;
    std::string oldDisplay_;
};

}  // namespace zeltest
#endif
