#pragma once
// Inside the window layer: what the window tree asks of the toolkit underneath (the screen, the
// wait for events, window pixels). The Qt implementation is in backend/qt; no Qt type here.
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/WinGdi.h"

namespace plat::backend {

// Starts the toolkit and the screen on the calling thread, which becomes the user-interface
// thread. Idempotent; false when there is no screen to open (no desktop, no framebuffer, and
// QT_QPA_PLATFORM not set). A screen that is named but cannot be opened ends the process with
// one line on stderr and exit code 1, where the toolkit would abort.
bool Start();
bool Started();
bool IsUiThread();
// Why Start failed, in one line that names what was tried and what to set; empty after success.
std::string StartFailure();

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

// Calls onReadable on the user-interface thread whenever fd has something to read, until
// UnwatchReadable. Nothing before Start.
void WatchReadable(int fd, std::function<void()> onReadable);
void UnwatchReadable(int fd);

// Screen input made as the toolkit would deliver it, for the test harness.
// queued: left in the toolkit's own queue, as a key pressed while the program is busy.
void InjectKey(uint32_t vk, bool down, bool queued = false);
// The desktop's close button on the screen window; the window changed to a new size.
void InjectClose();
void InjectResize(int width, int height);
// The screen window destroyed from outside; the display's connection lost, as the desktop's
// toolkit reports it inside its dispatcher (a warning, then the end of the process).
void InjectScreenDestroyed();
void InjectDisplayLost();
// The pointer gone from the screen window to a point beyond its edges.
void InjectLeave(POINT screenPt);
enum class Pointer { Press, Move, Release };
void InjectMouse(Pointer what, POINT screenPt);
void InjectTouch(Pointer what, POINT screenPt);
// The toolkit's own drawing of a polyline or a line in the context's pen, which the drawing
// layer steps into the bitmap itself for wide solid pens: for tests that compare the two.
bool PolylineByToolkit(HDC hdc, const POINT* pts, int count);
bool LineByToolkit(HDC hdc, POINT from, POINT to);
// Qt's warnings since the start (or the last call), so tests can require none.
std::vector<std::string> TakeToolkitWarnings();

}  // namespace plat::backend
