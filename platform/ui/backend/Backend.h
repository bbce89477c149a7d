#pragma once
// Inside the window layer: what the window tree asks of the toolkit underneath (the screen, the
// wait for events, window pixels). The Qt implementation is in backend/qt; no Qt type here.
#include <string>
#include <vector>

#include "platform/ui/WinGdi.h"

namespace plat::backend {

// Starts the toolkit and the screen on the calling thread, which becomes the user-interface
// thread. Idempotent; false when the screen cannot be had.
bool Start();
bool Started();
bool IsUiThread();

// Blocks in the toolkit's dispatcher until an event or Wake (any thread), or timeoutMs (-1:
// no limit). Screen input found meanwhile is handed to the queue of the user-interface thread.
void WaitForEvents(int timeoutMs);
void Wake();

SIZE ScreenSize();

// The pixels of one top-level window.
struct Surface;
Surface* CreateSurface(int width, int height);
void DestroySurface(Surface* surface);
void ResizeSurface(Surface* surface, int width, int height);
// A device context on the surface with its origin at `origin` (surface coordinates), clipped to
// `clip` minus `excluded` (surface coordinates).
HDC CreateSurfaceDC(Surface* surface, POINT origin, RECT clip, const std::vector<RECT>& excluded);

struct Layer {
    Surface* surface = nullptr;
    RECT screenRect;
};
// Composites the layers (bottom first) over the desktop colour and shows the result.
void Present(const std::vector<Layer>& bottomToTop, COLORREF desktop);
bool SaveScreenPng(const std::vector<Layer>& bottomToTop, COLORREF desktop, const std::string& path);
bool SaveSurfacePng(Surface* surface, RECT rect, const std::string& path);
void SetCursorVisible(bool visible);

// Screen input made as the toolkit would deliver it, for the test harness.
void InjectKey(uint32_t vk, bool down);
enum class Pointer { Press, Move, Release };
void InjectMouse(Pointer what, POINT screenPt);
void InjectTouch(Pointer what, POINT screenPt);
// Qt's warnings since the start (or the last call), so tests can require none.
std::vector<std::string> TakeToolkitWarnings();

}  // namespace plat::backend
