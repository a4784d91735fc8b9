// SPDX-License-Identifier: MIT
// The progress line of work over many files, made to fit the terminal: the
// bar shrinks first, then the estimate and the rate are left out, so the line
// never wraps (a wrapped line cannot be redrawn with a carriage return).
#include <cstdio>
#include <cstdlib>

#include "commands.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace zelcli {

namespace {

std::string Duration(double seconds) {
    char text[32];
    if (seconds < 60) std::snprintf(text, sizeof text, "%.0f s", seconds);
    else if (seconds < 3600) std::snprintf(text, sizeof text, "%d min %02d s", int(seconds) / 60, int(seconds) % 60);
    else std::snprintf(text, sizeof text, "%d h %02d min", int(seconds) / 3600, (int(seconds) / 60) % 60);
    return text;
}

}  // namespace

int TerminalColumns() {
#ifdef _WIN32
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info))
        return info.srWindow.Right - info.srWindow.Left + 1;
#else
    struct winsize size {};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
#endif
    const char* columns = std::getenv("COLUMNS");
    const int n = columns != nullptr ? std::atoi(columns) : 0;
    return n > 0 ? n : 80;
}

std::string ProgressLine(size_t done, size_t total, double seconds, int columns) {
    const double rate = seconds > 0 ? done / seconds : 0;
    char count[64], speed[64];
    std::snprintf(count, sizeof count, "%zu/%zu files", done, total);
    std::snprintf(speed, sizeof speed, ", %.1f files/s", rate);
    const std::string left = rate > 0 && done < total ? ", about " + Duration((total - done) / rate) + " left" : "";
    const size_t room = columns > 1 ? static_cast<size_t>(columns - 1) : 0;  // the last column would wrap
    constexpr size_t kWidest = 30, kNarrowest = 10;
    for (const std::string& tail : {std::string(count) + speed + left, std::string(count) + speed, std::string(count)}) {
        if (tail.size() + 3 + kNarrowest > room) continue;  // "[" bar "] " tail
        const size_t width = std::min(kWidest, room - tail.size() - 3);
        const size_t filled = total == 0 ? width : width * done / total;
        return "[" + std::string(filled, '#') + std::string(width - filled, '.') + "] " + tail;
    }
    return std::string(count).substr(0, room);
}

}  // namespace zelcli
