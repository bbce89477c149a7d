// The screen: one Qt window showing our top-level windows composited, the wait of the message
// queue in Qt's event dispatcher, and the screen's keys, mouse and touches handed to the queue.
#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QBackingStore>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QRgb>
#include <QResizeEvent>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QTouchEvent>
#include <QWindow>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <errno.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <utility>

#include "platform/ui/ThreadQueue.h"
#include "platform/ui/Window.h"
#include "platform/ui/backend/qt/QtGdi.h"

namespace plat::backend {

namespace {

std::atomic<bool> g_started{false};
std::thread::id g_uiThread;
QGuiApplication* g_app = nullptr;
QAbstractEventDispatcher* g_dispatcher = nullptr;
QTimer* g_waker = nullptr;
class ScreenWindow;
ScreenWindow* g_screen = nullptr;
QImage* g_screenImage = nullptr;
std::mutex g_warningsMutex;
std::vector<std::string> g_warnings;
// While the toolkit comes up its messages are held back: a screen that cannot be opened is
// told in one line of our own, not in the toolkit's several.
bool g_starting = false;
std::vector<std::string> g_startMessages;
std::string g_startFailure;
struct Watched {
    std::unique_ptr<QSocketNotifier> notifier;
    std::function<void()> onReadable;
};
std::map<int, Watched> g_watched;

// The screen window destroyed from outside, or the display with it: nothing is shown any more.
bool g_screenGone = false;
// The display's connection lost. The toolkit ends the process inside its dispatcher then, so the
// dispatcher is left at once and never entered again: the loop waits on its own, woken through
// g_wakeFd, while the program closes.
std::atomic<bool> g_displayLost{false};
int g_wakeFd = -1;
// Set while the user-interface thread is inside the toolkit's dispatcher.
bool g_inDispatcher = false;
struct DisplayLost {};

struct KeyMap {
    int qt;
    uint32_t vk;
};

const KeyMap kKeys[] = {
    {Qt::Key_F1, VK_F1},         {Qt::Key_F2, VK_F2},         {Qt::Key_F3, VK_F3},
    {Qt::Key_F4, VK_F4},         {Qt::Key_F5, VK_F5},         {Qt::Key_F6, VK_F6},
    {Qt::Key_F7, VK_F7},         {Qt::Key_F8, VK_F8},         {Qt::Key_F9, VK_F9},
    {Qt::Key_F10, VK_F10},       {Qt::Key_F11, VK_F11},       {Qt::Key_F12, VK_F12},
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Return, VK_RETURN}, {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Escape, VK_ESCAPE}, {Qt::Key_Tab, VK_TAB},       {Qt::Key_Space, VK_SPACE},
    {Qt::Key_Left, VK_LEFT},     {Qt::Key_Up, VK_UP},         {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN},     {Qt::Key_Home, VK_HOME},     {Qt::Key_End, VK_END},
    {Qt::Key_PageUp, VK_PRIOR},  {Qt::Key_PageDown, VK_NEXT}, {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE}, {Qt::Key_Shift, VK_SHIFT},   {Qt::Key_Control, VK_CONTROL},
    {Qt::Key_Alt, VK_MENU},      {Qt::Key_Period, VK_OEM_PERIOD}, {Qt::Key_Minus, VK_OEM_MINUS},
};

uint32_t VkFromQt(int key)
{
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return static_cast<uint32_t>(key);  // the same codes as the virtual keys
    for (const KeyMap& k : kKeys)
        if (k.qt == key)
            return k.vk;
    return 0;
}

int QtFromVk(uint32_t vk)
{
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return static_cast<int>(vk);
    for (const KeyMap& k : kKeys)
        if (k.vk == vk)
            return k.qt;
    return 0;
}

void PostRaw(uint32_t message, WPARAM wParam, QPointF pos)
{
    auto queue = ThreadQueue::Current();
    MSG m;
    m.message = message;
    m.wParam = wParam;
    m.time = NowMs();
    m.pt = POINT{static_cast<int32_t>(std::lround(pos.x())), static_cast<int32_t>(std::lround(pos.y()))};
    queue->PostInput(m);
}

class ScreenWindow : public QWindow {
public:
    ScreenWindow()
    {
        setSurfaceType(QSurface::RasterSurface);
        m_store = new QBackingStore(this);
    }
    QBackingStore* store() { return m_store; }
    QPointF lastPointer;

protected:
    bool event(QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->isAutoRepeat() && e->type() == QEvent::KeyRelease)
                return true;  // a held key repeats its key-downs only, as on Windows
            if (uint32_t vk = VkFromQt(k->key()))
                PostRaw(e->type() == QEvent::KeyPress ? WM_KEYDOWN : WM_KEYUP, vk, lastPointer);
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove: {
            auto* me = static_cast<QMouseEvent*>(e);
            lastPointer = me->position();
            uint32_t msg = WM_MOUSEMOVE;
            if (e->type() != QEvent::MouseMove) {
                bool press = e->type() == QEvent::MouseButtonPress;
                if (me->button() == Qt::LeftButton)
                    msg = press ? WM_LBUTTONDOWN : WM_LBUTTONUP;
                else if (me->button() == Qt::RightButton)
                    msg = press ? WM_RBUTTONDOWN : WM_RBUTTONUP;
                else
                    return true;
            }
            PostRaw(msg, 0, lastPointer);
            return true;
        }
        case QEvent::MouseButtonDblClick:
            return true;  // we make double-clicks ourselves, from the presses
        case QEvent::Leave: {
            // Gone onto another program's window, where no move of ours follows it: the pointer
            // is where the desktop has it, beyond our edges, so nothing of ours stays under it.
            QPointF at = mapFromGlobal(QCursor::pos().toPointF());
            if (QRectF(QPointF(0, 0), QSizeF(size())).contains(at))
                at = QPointF(-1, -1);
            lastPointer = at;
            PostRaw(WM_MOUSEMOVE, 0, lastPointer);
            return true;
        }
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel: {
            // A touch is the left mouse button at the first finger.
            auto* t = static_cast<QTouchEvent*>(e);
            if (t->points().isEmpty())
                return true;
            lastPointer = t->points().first().scenePosition();  // a window's scene is the window
            uint32_t msg = e->type() == QEvent::TouchBegin ? WM_LBUTTONDOWN
                           : e->type() == QEvent::TouchUpdate ? WM_MOUSEMOVE
                                                              : WM_LBUTTONUP;
            PostRaw(msg, 0, lastPointer);
            e->accept();
            return true;
        }
        case QEvent::Expose:
        case QEvent::UpdateRequest:
            TheDesktop().screenDirty = true;
            ThreadQueue::Current()->Wake();
            return QWindow::event(e);
        default:
            return QWindow::event(e);
        }
    }

    // The desktop's close button, Alt+F4 or the window manager: the screen stays while the
    // program closes itself as its own close does.
    void closeEvent(QCloseEvent* e) override
    {
        e->ignore();
        OnScreenCloseRequest();
    }

    // Maximised on a desktop, or a framebuffer of another size: the program's screen is the
    // window's new size, as a change of display resolution.
    void resizeEvent(QResizeEvent* e) override;

private:
    QBackingStore* m_store;
};

constexpr const char* kFramebuffer = "/dev/fb0";
constexpr const char* kWhatToSet =
    "set DISPLAY or WAYLAND_DISPLAY to a running desktop, or QT_QPA_PLATFORM=linuxfb (or eglfs) for the framebuffer";

std::string Quoted(const char* name)
{
    const char* v = std::getenv(name);
    return std::string(name) + "=\"" + (v ? v : "") + "\"";
}

// The screen the toolkit is about to open, as the pilot's environment names it.
std::string ScreenTried()
{
    if (std::getenv("QT_QPA_PLATFORM"))
        return "the screen " + Quoted("QT_QPA_PLATFORM");
    std::string tried;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (std::getenv(name))
            tried += (tried.empty() ? "the desktop " : " and ") + Quoted(name);
    return tried;
}

std::string NoScreenLine(const std::string& what)
{
    return std::string(program_invocation_short_name) + ": " + what + "; " + kWhatToSet;
}

// The desktop toolkit's word that its display connection broke, said just before it ends the
// process from inside its dispatcher.
bool SaysDisplayLost(const std::string& message)
{
    return message.find("X11 connection broke") != std::string::npos;
}

void OnQtMessage(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    std::string s = text.toStdString();
    if (g_starting) {
        if (type == QtFatalMsg) {
            // The toolkit gives up on the screen and would abort: end here, in one line.
            std::string reason = g_startMessages.empty() ? s.substr(0, s.find('\n')) : g_startMessages.front();
            std::fprintf(stderr, "%s\n",
                         NoScreenLine("cannot open " + ScreenTried() + " (" + reason + ")").c_str());
            std::fflush(stderr);
            _exit(1);
        }
        g_startMessages.push_back(s);
    } else {
        std::fprintf(stderr, "qt: %s\n", s.c_str());
    }
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) {
        std::lock_guard<std::mutex> lock(g_warningsMutex);
        g_warnings.push_back(s);
    }
    // Out of the dispatcher before the toolkit's end: the program closes in order instead.
    if (g_inDispatcher && IsUiThread() && SaysDisplayLost(s))
        throw DisplayLost{};
}

// The screen window went: the program closes as on its close button.
void OnScreenGone()
{
    if (g_screenGone)
        return;
    g_screenGone = true;
    OnScreenCloseRequest();
}

// A DestroyNotify of the screen window, as the X server reports it (the xcb plugin hands each
// event on before it handles it; it would keep the window's record and carry on).
class ScreenWatch : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        constexpr uint8_t kDestroyNotify = 17;
        if (!g_screen || type != "xcb_generic_event_t" || !message)
            return false;
        const auto* event = static_cast<const uint8_t*>(message);
        uint32_t window = 0;
        std::memcpy(&window, event + 8, sizeof window);
        if ((event[0] & 0x7F) == kDestroyNotify && window == static_cast<uint32_t>(g_screen->winId()))
            OnScreenGone();
        return false;
    }
};

// Waits without the toolkit, for a wake-up or a watched descriptor, at most timeoutMs (-1: no
// limit).
void WaitWithoutDisplay(int timeoutMs)
{
    std::vector<pollfd> fds{{g_wakeFd, POLLIN, 0}};
    for (const auto& [fd, watched] : g_watched)
        fds.push_back({fd, POLLIN, 0});
    if (poll(fds.data(), fds.size(), timeoutMs) <= 0)
        return;
    uint64_t wakes = 0;
    if ((fds[0].revents & POLLIN) && read(g_wakeFd, &wakes, sizeof wakes) < 0) {
        // Nothing was waiting after all.
    }
    for (size_t i = 1; i < fds.size(); ++i) {
        auto it = g_watched.find(fds[i].fd);
        if (fds[i].revents && it != g_watched.end()) {
            const std::function<void()> onReadable = it->second.onReadable;
            onReadable();
        }
    }
}

// False, with the line that says so, when there is no screen to open.
bool PrepareEnvironment(std::string& failure)
{
    // Qt wants a private runtime folder; a kiosk session may not have one.
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        std::string dir = "/tmp/velmora-runtime-" + std::to_string(getuid());
        mkdir(dir.c_str(), 0700);
        chmod(dir.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 0);
    }
    // Without a desktop: the framebuffer when there is one. Never a screen nobody sees.
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        if (access(kFramebuffer, W_OK) != 0) {
            failure = NoScreenLine(std::string("no screen: DISPLAY and WAYLAND_DISPLAY are not set and there is "
                                               "no framebuffer (") + kFramebuffer + ")");
            return false;
        }
        setenv("QT_QPA_PLATFORM", "linuxfb", 0);
    }
    return true;
}

QSize LogicalScreen(bool fullScreen)
{
    if (const char* s = std::getenv("VELMORA_SCREEN_SIZE")) {
        int w = 0, h = 0;
        if (std::sscanf(s, "%dx%d", &w, &h) == 2 && w > 0 && h > 0)
            return QSize(w, h);
    }
    if (fullScreen && QGuiApplication::primaryScreen())
        return QGuiApplication::primaryScreen()->geometry().size();
    return QSize(640, 480);  // the cockpit screen
}

void Composite(QImage& out, const std::vector<Layer>& layers, COLORREF desktop)
{
    out.fill(qt::ToQColor(desktop));
    QPainter p;
    for (const Layer& l : layers) {
        if (!l.surface)
            continue;
        const QPoint at(l.screenRect.left, l.screenRect.top);
        if (qt::CopyImageRows(out, at, l.surface->image, QRegion(out.rect())))
            continue;
        if (!p.isActive()) {
            p.begin(&out);
            p.setCompositionMode(QPainter::CompositionMode_Source);
        }
        p.drawImage(at, l.surface->image);
    }
}

// The screen's picture into the window's backing store by plain copies: a painter would hand a
// screen-sized conversion to Qt's pool of worker threads, whose work the tools that watch our
// threads cannot order. A store of the picture's format takes its rows; an opaque 32-bit store
// (the offscreen screen's, and many a desktop's) each pixel as Qt's own conversion gives it. False
// for any other store.
bool CopyToStore(QImage& store, const QImage& picture)
{
    if (qt::CopyImageRows(store, QPoint(0, 0), picture, QRegion(store.rect())))
        return true;
    if (store.format() != QImage::Format_RGB32 || picture.format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    const int width = std::min(store.width(), picture.width());
    const int height = std::min(store.height(), picture.height());
    for (int y = 0; y < height; ++y) {
        auto* to = reinterpret_cast<QRgb*>(store.scanLine(y));
        const auto* from = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < width; ++x)
            to[x] = 0xFF000000u | qUnpremultiply(from[x]);
    }
    return true;
}

}  // namespace

bool Start()
{
    if (g_started)
        return true;
    if (!g_startFailure.empty() || !PrepareEnvironment(g_startFailure))
        return false;
    qInstallMessageHandler(OnQtMessage);
    static int argc = 1;
    static char arg0[] = "velmora";
    static char* argv[] = {arg0, nullptr};
    if (!QGuiApplication::instance()) {
        g_starting = true;
        g_app = new QGuiApplication(argc, argv);
        g_starting = false;
        for (const std::string& m : g_startMessages)
            std::fprintf(stderr, "qt: %s\n", m.c_str());
        g_startMessages.clear();
    }
    g_uiThread = std::this_thread::get_id();
    g_dispatcher = QAbstractEventDispatcher::instance();
    g_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    static ScreenWatch watch;
    QCoreApplication::instance()->installNativeEventFilter(&watch);
    g_waker = new QTimer;
    g_waker->setSingleShot(true);
    g_waker->setTimerType(Qt::PreciseTimer);
    QString platform = QGuiApplication::platformName();
    bool fullScreen = platform == QLatin1String("linuxfb") || platform == QLatin1String("eglfs");
    QSize size = LogicalScreen(fullScreen);
    g_screenImage = new QImage(size, QImage::Format_ARGB32_Premultiplied);
    g_screenImage->fill(Qt::black);
    g_screen = new ScreenWindow;
    g_screen->resize(size);
    g_screen->setTitle(QStringLiteral("Velmora"));
    if (fullScreen)
        g_screen->showFullScreen();
    else
        g_screen->show();
    g_started = true;
    OnUiStarted();
    return true;
}

bool Started()
{
    return g_started;
}

std::string StartFailure()
{
    return g_startFailure;
}

bool IsUiThread()
{
    return g_started && std::this_thread::get_id() == g_uiThread;
}

void WaitForEvents(int timeoutMs)
{
    if (!g_dispatcher)
        return;
    if (g_displayLost) {
        WaitWithoutDisplay(timeoutMs);
        return;
    }
    g_inDispatcher = true;
    try {
        if (timeoutMs == 0) {
            g_dispatcher->processEvents(QEventLoop::AllEvents);
        } else {
            if (timeoutMs > 0)
                g_waker->start(timeoutMs);
            g_dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            g_waker->stop();
        }
    } catch (const DisplayLost&) {
        g_inDispatcher = false;
        g_displayLost = true;
        OnScreenGone();
        return;
    }
    g_inDispatcher = false;
}

void Wake()
{
    if (g_displayLost) {
        const uint64_t one = 1;
        if (write(g_wakeFd, &one, sizeof one) < 0) {
            // The counter is full: the loop is awake already.
        }
        return;
    }
    if (g_dispatcher)
        g_dispatcher->wakeUp();
}

void ScreenWindow::resizeEvent(QResizeEvent* e)
{
    const QSize size = e->size();
    if (!g_screenImage || size.isEmpty() || size == g_screenImage->size())
        return;
    QImage* next = new QImage(size, QImage::Format_ARGB32_Premultiplied);
    next->fill(Qt::black);
    delete std::exchange(g_screenImage, next);
    OnScreenResized();
}

SIZE ScreenSize()
{
    if (!g_screenImage)
        return SIZE{640, 480};
    return SIZE{g_screenImage->width(), g_screenImage->height()};
}

Surface* CreateSurface(int width, int height)
{
    auto* s = new Surface;
    s->image = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32_Premultiplied);
    s->image.fill(Qt::white);
    return s;
}

void DestroySurface(Surface* surface)
{
    delete surface;
}

void ResizeSurface(Surface* surface, int width, int height)
{
    QImage next(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32_Premultiplied);
    next.fill(Qt::white);
    QPainter p(&next);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, surface->image);
    p.end();
    surface->image = next;
}

void Present(const std::vector<Layer>& layers, COLORREF desktop)
{
    if (!g_screen || !g_screenImage || g_screenGone)
        return;
    Composite(*g_screenImage, layers, desktop);
    if (!g_screen->isExposed())
        return;
    QBackingStore* store = g_screen->store();
    QRect all(QPoint(0, 0), g_screen->size());
    store->resize(g_screen->size());
    store->beginPaint(all);
    if (QPaintDevice* dev = store->paintDevice()) {
        if (dev->devType() == QInternal::Image && CopyToStore(*static_cast<QImage*>(dev), *g_screenImage)) {
            store->endPaint();
            store->flush(all);
            return;
        }
        QPainter p(dev);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, *g_screenImage);
    }
    store->endPaint();
    store->flush(all);
}

bool SaveScreenPng(const std::vector<Layer>& layers, COLORREF desktop, const std::string& path)
{
    if (!g_screenImage)
        return false;
    QImage shot(g_screenImage->size(), QImage::Format_ARGB32_Premultiplied);
    Composite(shot, layers, desktop);
    return shot.save(QString::fromStdString(path), "PNG");
}

bool SaveSurfacePng(Surface* surface, RECT rect, const std::string& path)
{
    if (!surface)
        return false;
    QImage part = surface->image.copy(QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top));
    return part.save(QString::fromStdString(path), "PNG");
}

void SetCursorVisible(bool visible)
{
    if (g_screen && !g_screenGone)
        g_screen->setCursor(visible ? Qt::ArrowCursor : Qt::BlankCursor);
}

void InjectKey(uint32_t vk, bool down, bool queued)
{
    int key = QtFromVk(vk);
    if (!g_screen || !key)
        return;
    QString text = (vk >= '0' && vk <= '9') ? QString(QChar(static_cast<char16_t>(vk))) : QString();
    const QEvent::Type type = down ? QEvent::KeyPress : QEvent::KeyRelease;
    if (queued) {
        QCoreApplication::postEvent(g_screen, new QKeyEvent(type, key, Qt::NoModifier, text));
        return;
    }
    QKeyEvent e(type, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(g_screen, &e);
}

void InjectMouse(Pointer what, POINT pt)
{
    if (!g_screen)
        return;
    QPointF pos(pt.x, pt.y);
    QEvent::Type type = what == Pointer::Press     ? QEvent::MouseButtonPress
                        : what == Pointer::Release ? QEvent::MouseButtonRelease
                                                   : QEvent::MouseMove;
    Qt::MouseButton button = what == Pointer::Move ? Qt::NoButton : Qt::LeftButton;
    Qt::MouseButtons held = what == Pointer::Press ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent e(type, pos, pos, button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(g_screen, &e);
}

void InjectTouch(Pointer what, POINT pt)
{
    if (!g_screen)
        return;
    static QPointingDevice* device =
        new QPointingDevice(QStringLiteral("touch screen"), 1, QInputDevice::DeviceType::TouchScreen,
                            QPointingDevice::PointerType::Finger, QInputDevice::Capability::Position, 1, 0);
    QPointF pos(pt.x, pt.y);
    QEventPoint::State state = what == Pointer::Press     ? QEventPoint::State::Pressed
                               : what == Pointer::Release ? QEventPoint::State::Released
                                                          : QEventPoint::State::Updated;
    QEvent::Type type = what == Pointer::Press     ? QEvent::TouchBegin
                        : what == Pointer::Release ? QEvent::TouchEnd
                                                   : QEvent::TouchUpdate;
    QEventPoint point(0, state, pos, pos);
    QTouchEvent e(type, device, Qt::NoModifier, QList<QEventPoint>{point});
    QCoreApplication::sendEvent(g_screen, &e);
}

void InjectClose()
{
    if (!g_screen)
        return;
    QCloseEvent e;
    QCoreApplication::sendEvent(g_screen, &e);
}

void InjectResize(int width, int height)
{
    if (g_screen)
        g_screen->resize(width, height);
}

void InjectScreenDestroyed()
{
    if (!g_screen)
        return;
    // The X server's DestroyNotify for the window, as the xcb plugin hands its events on.
    struct {
        uint8_t responseType = 17;
        uint8_t pad = 0;
        uint16_t sequence = 0;
        uint32_t event = 0;
        uint32_t window = 0;
        uint8_t rest[20] = {};
    } destroyed;
    destroyed.event = destroyed.window = static_cast<uint32_t>(g_screen->winId());
    qintptr result = 0;
    QAbstractEventDispatcher::instance()->filterNativeEvent(QByteArrayLiteral("xcb_generic_event_t"), &destroyed,
                                                            &result);
}

void InjectDisplayLost()
{
    // What the xcb plugin does inside the dispatcher once its connection has broken.
    QTimer::singleShot(0, [] {
        qWarning("The X11 connection broke (error 1). Did the X11 server die?");
        std::exit(1);
    });
}

void InjectLeave(POINT pt)
{
    if (!g_screen)
        return;
    QCursor::setPos(g_screen->mapToGlobal(QPoint(pt.x, pt.y)));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(g_screen, &leave);
}

void WatchReadable(int fd, std::function<void()> onReadable)
{
    if (!g_started || fd < 0)
        return;
    auto notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [onReadable] { onReadable(); });
    g_watched[fd] = Watched{std::move(notifier), std::move(onReadable)};
}

void UnwatchReadable(int fd)
{
    g_watched.erase(fd);
}

std::vector<std::string> TakeToolkitWarnings()
{
    std::lock_guard<std::mutex> lock(g_warningsMutex);
    std::vector<std::string> out;
    out.swap(g_warnings);
    return out;
}

}  // namespace plat::backend
