// SPDX-License-Identifier: MIT
// Commands of the Windows interchange: the clipboard, screen and window
// capture, and a round trip through a packed DIB.
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>

#include "commands.h"
#ifndef _WIN32
#include "zel_platform.h"
#endif

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#endif

namespace zelcli {
namespace {

#ifndef _WIN32
bool DesktopClipboard() { return zelClipboardIsDesktop() != 0; }

// Offers image on the desktop clipboard from a background process, as desktop
// clipboard tools do: the process that serves the clipboard must live on after
// this command returns. The child is made before the library starts its
// clipboard thread (a forked process keeps only the thread that forked); it
// exports, tells the parent the result through a pipe, and serves until
// another program takes the clipboard.
uint16_t ExportInBackground(BitmapRecord* image) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return ZEL_ERR_SYSTEM;
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child < 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return ZEL_ERR_SYSTEM;
    }
    if (child == 0) {
        close(pipeEnds[0]);
        setsid();
        signal(SIGHUP, SIG_IGN);
        const uint16_t code = zelExportIntoClipboard(image);
        const ssize_t written = write(pipeEnds[1], &code, sizeof code);
        (void)written;
        close(pipeEnds[1]);
        // Standard streams closed, so that a caller reading our output is not kept waiting.
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            if (null > 2) close(null);
        }
        if (code == ZEL_OK) zelClipboardWaitUntilTaken();
        _exit(0);
    }
    close(pipeEnds[1]);
    uint16_t code = ZEL_ERR_SYSTEM;
    ssize_t n;
    do {
        n = read(pipeEnds[0], &code, sizeof code);
    } while (n < 0 && errno == EINTR);
    close(pipeEnds[0]);
    if (n != static_cast<ssize_t>(sizeof code)) {
        waitpid(child, nullptr, 0);
        return ZEL_ERR_SYSTEM;
    }
    if (code != ZEL_OK) {
        waitpid(child, nullptr, 0);
        return code;
    }
    // Success is told only once another program can read the offer: this
    // process (which has no clipboard thread of its own) takes the image from
    // the desktop clipboard as any other program would, within the import's
    // deadline. A child that took the clipboard and lost it at once, or that
    // does not answer, is stopped and the export reported as failed.
    BitmapRecord* back = nullptr;
    const bool served = zelImportFromClipboard(&back) == ZEL_OK && back->Width == image->Width &&
                        back->Height == image->Height;
    zelFreeBitmap(back);
    if (!served) {
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
        std::fprintf(stderr, "zel: clipboard-export: the desktop clipboard did not serve the image to another "
                             "program; nothing was exported\n");
        throw ExitNow{kExitFailed};
    }
    return ZEL_OK;
}

// What a failed clipboard import on Linux tells the user, and its exit code.
[[noreturn]] void ReportImportFailure(uint16_t code) {
    struct Cause {
        int failure;
        int exit;
        const char* text;
    };
    static const Cause kCauses[] = {
        {ZEL_CLIPBOARD_NO_DISPLAY, kExitNoDisplay,
         "no X display (DISPLAY is unset or cannot be reached): there is no desktop clipboard to import from"},
        {ZEL_CLIPBOARD_EMPTY, kExitClipboardEmpty, "nothing is on the clipboard"},
        {ZEL_CLIPBOARD_NO_IMAGE, kExitNoImage, "the clipboard holds no image (neither image/png nor image/bmp)"},
        {ZEL_CLIPBOARD_TIMEOUT, kExitTimeout,
         "the program that owns the clipboard did not send the image in time (see --timeout)"},
        {ZEL_CLIPBOARD_UNREADABLE, kExitFailed, "the image on the clipboard cannot be read"},
        {ZEL_CLIPBOARD_TOO_LARGE, kExitFailed,
         "the image on the clipboard needs more memory than the decoders' bound (ZEL_JPEG_MAX_MEMORY)"},
    };
    const int failure = zelClipboardImportFailure();
    for (const Cause& c : kCauses) {
        if (c.failure == failure) {
            std::fprintf(stderr, "zel: clipboard-import: %s\n", c.text);
            throw ExitNow{c.exit};
        }
    }
    std::fprintf(stderr, "zel: clipboard-import: %s (code %u)\n", zelResultText(code), static_cast<unsigned>(code));
    throw ExitNow{kExitFailed};
}
#endif

ZEL_COMMAND(Command{
    "clipboard-export",
    "put the image on the clipboard (CF_DIB on Windows; with an X display on Linux the desktop's clipboard, "
    "served from the background until another program takes it)",
    Io::ImageOnly, Needs::EightBits, [](CLI::App&) -> Action {
        return [](BitmapRecord*& image) -> uint16_t {
#ifdef _WIN32
            return zelExportIntoClipboard(image);
#else
            if (DesktopClipboard()) return ExportInBackground(image);
            // Without a display the clipboard would be this process's own and
            // end with it: no other program could ever read the image.
            std::fprintf(stderr,
                         "zel: clipboard-export: no X display (DISPLAY is unset or cannot be reached): there is no "
                         "desktop clipboard, and nothing was exported\n");
            throw ExitNow{kExitNoDisplay};
#endif
        };
    }});

ZEL_COMMAND(Command{"clipboard-import", "save the clipboard's bitmap, DIB or metafile picture", Io::None,
                    Needs::AsLoaded, [](CLI::App& app) -> Action {
                        auto output = std::make_shared<std::string>();
                        app.add_option("OUTPUT", *output, "image file to write")->required();
#ifndef _WIN32
                        auto timeout = std::make_shared<double>(0);
                        app.add_option("--timeout", *timeout,
                                       "seconds the whole import may take (default: "
                                       "ZEL_CLIPBOARD_TIMEOUT, else 10)")
                            ->check(RealRange(0.001, 86400.0));
                        return [output, timeout](BitmapRecord*&) -> uint16_t {
                            if (*timeout > 0) setenv("ZEL_CLIPBOARD_TIMEOUT", std::to_string(*timeout).c_str(), 1);
#else
                        return [output](BitmapRecord*&) -> uint16_t {
#endif
                            BitmapRecord* image = nullptr;
                            const uint16_t code = zelImportFromClipboard(&image);
#ifndef _WIN32
                            if (code != ZEL_OK) ReportImportFailure(code);
#endif
                            if (code != ZEL_OK) return code;
                            OpaqueWhenAlphaIsEmpty(image);
                            try {
                                SaveImage(*output, image, Metadata());
                            } catch (...) {
                                zelFreeBitmap(image);
                                throw;
                            }
                            zelFreeBitmap(image);
                            return ZEL_OK;
                        };
                    }});

ZEL_COMMAND(Command{"clipboard-roundtrip", "export the image to the clipboard and import it again", Io::ImageToImage,
                    Needs::EightBits, [](CLI::App&) -> Action {
                        return [](BitmapRecord*& image) -> uint16_t {
                            const uint16_t code = zelExportIntoClipboard(image);
                            if (code != ZEL_OK) return code;
                            BitmapRecord* back = nullptr;
                            const uint16_t imported = zelImportFromClipboard(&back);
                            if (imported != ZEL_OK) return imported;
                            zelFreeBitmap(image);
                            image = back;
                            return ZEL_OK;
                        };
                    }});

ZEL_COMMAND(Command{"dib-roundtrip", "convert the image into a packed DIB and read it back", Io::ImageToImage,
                    Needs::EightBits, [](CLI::App&) -> Action {
                        return [](BitmapRecord*& image) -> uint16_t {
                            HGLOBAL dib = nullptr;
                            const uint16_t code = zelConvertBitmapIntoDIB(image, &dib);
                            if (code != ZEL_OK) return code;
                            BitmapRecord* back = nullptr;
                            const uint16_t read = zelConvertDIBIntoBitmap(dib, &back);
#ifdef _WIN32
                            GlobalFree(dib);
#else
                            zelGlobalFree(dib);
#endif
                            if (read != ZEL_OK) return read;
                            zelFreeBitmap(image);
                            image = back;
                            return ZEL_OK;
                        };
                    }});

struct CaptureState {
    std::string output, window, area;
};

ZEL_COMMAND(Command{
    "capture", "capture the screen, an area of it, or a window (an X11 window id on Linux)", Io::None,
    Needs::AsLoaded, [](CLI::App& app) -> Action {
        auto s = std::make_shared<CaptureState>();
        app.add_option("OUTPUT", s->output, "image file to write")->required();
        app.add_option("--window", s->window, "window id (decimal or 0x hexadecimal)");
        app.add_option("--area", s->area, "X,Y,W,H of the screen or window")->type_name("X,Y,W,H");
        return [s](BitmapRecord*&) -> uint16_t {
            WorkRegion area{};
            if (!s->area.empty()) {
                const std::vector<ZelPoint> p = ParsePoints(s->area);
                if (p.size() != 2 || s->area.find(' ') != std::string::npos)
                    throw UsageError{"--area: expected X,Y,W,H: '" + s->area + "'"};
                area = WorkRegion{p[0].X, p[0].Y, p[1].X, p[1].Y};
            }
            HWND window = nullptr;
            if (!s->window.empty()) {
                char* end = nullptr;
                const unsigned long long id = std::strtoull(s->window.c_str(), &end, 0);
                if (*end != '\0') throw UsageError{"--window: not a window id: '" + s->window + "'"};
#ifdef _WIN32
                window = reinterpret_cast<HWND>(static_cast<uintptr_t>(id));
#else
                window = zelWindowFromX11(static_cast<unsigned long>(id));
                if (window == nullptr) {
                    std::fprintf(stderr, "zel: no X11 window %s on the display\n", s->window.c_str());
                    return kFailureReported;
                }
#endif
            }
            BitmapRecord* image = nullptr;
            const uint16_t code = zelImportFromHWND(window, s->area.empty() ? nullptr : &area, &image);
#ifndef _WIN32
            zelDestroyWindowStandIn(window);
#endif
            if (code != ZEL_OK) return code;
            OpaqueWhenAlphaIsEmpty(image);
            try {
                SaveImage(s->output, image, Metadata());
            } catch (...) {
                zelFreeBitmap(image);
                throw;
            }
            zelFreeBitmap(image);
            return ZEL_OK;
        };
    }});

}  // namespace
}  // namespace zelcli
