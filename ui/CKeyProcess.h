#pragma once
// The keypad command state machine: turns the cockpit keypad's keys into commands on the map
// screen. A key acts at once or selects a mode (SET, SAVE, CLEAR, INFO, RETURN prefixes) that
// waits for an object key and a number. So far it holds the mode, which other keys consult
// before they act on their own.
//
// User-interface thread only.
#include <cstdint>

class CKeyProcess {
public:
    CKeyProcess() = default;
    CKeyProcess(const CKeyProcess&) = delete;
    CKeyProcess& operator=(const CKeyProcess&) = delete;
    virtual ~CKeyProcess() = default;

    // The current mode; 0 while no mode or numeric entry is pending.
    int GetMode() const { return m_mode; }
    void SetMode(int mode) { m_mode = mode; }

    // ZOOM PAN mode: the digits pick the map's display modes and the arrows zoom. A state beside
    // the mode: ZOOM PAN enters it, and resetting the mode leaves it alone.
    bool IsZoomMode() const { return m_zoomMode != 0; }
    void SetZoomMode(bool on) { m_zoomMode = on ? 1 : 0; }

private:
    int m_mode = 0;
    uint8_t m_zoomMode = 0;
};

extern CKeyProcess g_KeyProcess;
