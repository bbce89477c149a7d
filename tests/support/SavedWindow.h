#pragma once
// A window saved as a PNG picture in the test output folder (to look at) and read back, so a
// test checks the colours a person looking at the picture would see. One name per picture: the
// picture loader keeps what it read by file.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/ui/CBitmap.h"
#include "platform/ui/CDC.h"
#include "platform/ui/Resources.h"
#include "platform/ui/testing/UiHarness.h"

class SavedWindow {
public:
    SavedWindow(HWND hwnd, const std::string& name)
        : SavedWindow(name, [hwnd](const std::string& path) { return plat::testing::SaveWindow(hwnd, path); })
    {
    }
    // The whole screen as it stands, in screen coordinates, with nothing handled first.
    struct ScreenAsIs {};
    SavedWindow(ScreenAsIs, const std::string& name) : SavedWindow(name, &plat::testing::SaveScreenAsIs) {}
    ~SavedWindow()
    {
        if (m_saved)
            m_dc.SelectObject(m_old);
    }
    SavedWindow(const SavedWindow&) = delete;
    SavedWindow& operator=(const SavedWindow&) = delete;

    bool ok() const { return m_saved; }
    COLORREF At(int x, int y) const { return m_saved ? m_dc.GetPixel(x, y) : CLR_INVALID; }
    // How many pixels of a rectangle have the colour.
    int Count(const RECT& r, COLORREF colour) const
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += At(x, y) == colour;
        return n;
    }
    // The leftmost column of a rectangle with a pixel not of the background; -1 when none.
    int FirstInkColumn(const RECT& r, COLORREF background) const
    {
        for (int x = r.left; x < r.right; ++x)
            for (int y = r.top; y < r.bottom; ++y)
                if (At(x, y) != background)
                    return x;
        return -1;
    }
    int LastInkColumn(const RECT& r, COLORREF background) const
    {
        for (int x = r.right - 1; x >= r.left; --x)
            for (int y = r.top; y < r.bottom; ++y)
                if (At(x, y) != background)
                    return x;
        return -1;
    }
    int FirstInkRow(const RECT& r, COLORREF background) const
    {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (At(x, y) != background)
                    return y;
        return -1;
    }
    int LastInkRow(const RECT& r, COLORREF background) const
    {
        for (int y = r.bottom - 1; y >= r.top; --y)
            for (int x = r.left; x < r.right; ++x)
                if (At(x, y) != background)
                    return y;
        return -1;
    }

    // The lines of text in a rectangle: runs of rows with a pixel not of the colour at its top
    // left corner.
    int InkLines(const RECT& r) const
    {
        const COLORREF ground = At(r.left, r.top);
        int lines = 0;
        bool inLine = false;
        for (int y = r.top; y < r.bottom; ++y) {
            bool ink = false;
            for (int x = r.left; x < r.right && !ink; ++x)
                ink = At(x, y) != ground;
            lines += ink && !inLine;
            inLine = ink;
        }
        return lines;
    }

private:
    SavedWindow(const std::string& name, const std::function<bool(const std::string& path)>& save)
    {
        std::string dir = plat::testing::OutputDir();
        auto folders = plat::PictureFolders();  // a test may have replaced the list
        if (std::find(folders.begin(), folders.end(), dir) == folders.end())
            plat::AddPictureFolder(dir);
        // Written under a name of this process's own and read back from it, then put in place
        // whole: a second copy of the suite in the same build tree (a stress run) never reads a
        // half-written picture, nor one the other copy saved.
        const std::string own = name + ".being-saved-" + std::to_string(::getpid());
        const std::string ownPath = dir + "/" + own + ".png";
        m_saved = save(ownPath) && m_picture.LoadBitmap(own.c_str());
        if (!m_saved || std::rename(ownPath.c_str(), (dir + "/" + name + ".png").c_str()) != 0)
            std::remove(ownPath.c_str());
        if (m_saved) {
            m_dc.CreateCompatibleDC(nullptr);
            m_old = m_dc.SelectObject(&m_picture);
        }
    }

    bool m_saved = false;
    CBitmap m_picture;
    mutable CDC m_dc;
    CBitmap* m_old = nullptr;
};
