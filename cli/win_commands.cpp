// Commands of the Windows interchange: the clipboard, screen and window
// capture, and a round trip through a packed DIB.
#include <cstdio>
#include <cstdlib>

#include "commands.h"
#ifndef _WIN32
#include "zel_platform.h"
#endif

namespace zelcli {
namespace {

ZEL_COMMAND({"clipboard-export", "", "put the image on the clipboard as a packed DIB (CF_DIB)", Io::ImageOnly,
             [](const std::vector<std::string>& args, BitmapRecord*& image) -> uint16_t {
                 ExpectArgs(args, 0, 0);
                 return zelExportIntoClipboard(image);
             }});

ZEL_COMMAND({"clipboard-import", "OUTPUT", "save the clipboard's bitmap, DIB or metafile picture", Io::None,
             [](const std::vector<std::string>& args, BitmapRecord*&) -> uint16_t {
                 ExpectArgs(args, 1, 1);
                 BitmapRecord* image = nullptr;
                 uint16_t code = zelImportFromClipboard(&image);
                 if (code != ZEL_OK) return code;
                 code = SaveImage(args[0], image);
                 zelFreeBitmap(image);
                 return code;
             }});

ZEL_COMMAND({"clipboard-roundtrip", "", "export the image to the clipboard and import it again", Io::ImageToImage,
             [](const std::vector<std::string>& args, BitmapRecord*& image) -> uint16_t {
                 ExpectArgs(args, 0, 0);
                 const uint16_t code = zelExportIntoClipboard(image);
                 if (code != ZEL_OK) return code;
                 BitmapRecord* back = nullptr;
                 const uint16_t imported = zelImportFromClipboard(&back);
                 if (imported != ZEL_OK) return imported;
                 zelFreeBitmap(image);
                 image = back;
                 return ZEL_OK;
             }});

ZEL_COMMAND({"dib-roundtrip", "", "convert the image into a packed DIB and read it back", Io::ImageToImage,
             [](const std::vector<std::string>& args, BitmapRecord*& image) -> uint16_t {
                 ExpectArgs(args, 0, 0);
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
             }});

ZEL_COMMAND({"capture", "[--window ID] [--area X,Y,W,H] OUTPUT",
             "capture the screen, an area of it, or a window (an X11 window id on Linux)", Io::None,
             [](const std::vector<std::string>& given, BitmapRecord*&) -> uint16_t {
                 std::vector<std::string> args = given;
                 std::string windowText, areaText;
                 const bool hasWindow = TakeOption(args, "--window", &windowText);
                 const bool hasArea = TakeOption(args, "--area", &areaText);
                 ExpectArgs(args, 1, 1);
                 WorkRegion area{};
                 if (hasArea) {
                     int32_t* fields[4] = {&area.Left, &area.Top, &area.Width, &area.Height};
                     size_t start = 0;
                     for (int i = 0; i < 4; ++i) {
                         const size_t comma = areaText.find(',', start);
                         if ((comma == std::string::npos) != (i == 3))
                             throw UsageError{"--area: expected X,Y,W,H: '" + areaText + "'"};
                         *fields[i] = ParseInt(areaText.substr(start, comma - start), "--area");
                         start = comma + 1;
                     }
                 }
                 HWND window = nullptr;
                 if (hasWindow) {
                     char* end = nullptr;
                     const unsigned long long id = std::strtoull(windowText.c_str(), &end, 0);
                     if (windowText.empty() || *end != '\0') throw UsageError{"--window: not a window id: '" + windowText + "'"};
#ifdef _WIN32
                     window = reinterpret_cast<HWND>(static_cast<uintptr_t>(id));
#else
                     window = zelWindowFromX11(static_cast<unsigned long>(id));
                     if (window == nullptr) {
                         std::fprintf(stderr, "zel: no X11 window %s on the display\n", windowText.c_str());
                         return ZEL_ERR_SYSTEM;
                     }
#endif
                 }
                 BitmapRecord* image = nullptr;
                 uint16_t code = zelImportFromHWND(window, hasArea ? &area : nullptr, &image);
#ifndef _WIN32
                 zelDestroyWindowStandIn(window);
#endif
                 if (code != ZEL_OK) return code;
                 code = SaveImage(args[0], image);
                 zelFreeBitmap(image);
                 return code;
             }});

}  // namespace
}  // namespace zelcli
