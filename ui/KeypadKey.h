#pragma once
// The cockpit keypad's 20 keys as the key-down codes they arrive with, and the two codes the
// field-edit popup answers on the same road in place of EXIT and CLEAR. The digit keys carry
// both a digit and an object legend.
#include "platform/ui/WinUser.h"

enum KeypadKey : int {
    KEY_SETUP = VK_F1,
    KEY_ZOOM_PAN = VK_F2,
    KEY_CLEAR = VK_F3,
    KEY_EXIT = VK_F4,
    KEY_SAVE = VK_BACK,
    KEY_LOG = VK_RETURN,
    KEY_SET = VK_LEFT,
    KEY_ABC = VK_UP,
    KEY_ENTER = VK_RIGHT,
    KEY_DEC = VK_DOWN,
    KEY_INFO = '0',
    KEY_PATTERN = '1',
    KEY_SWATH = '2',
    KEY_LEFT_RIGHT = '3',
    KEY_MARK = '4',
    KEY_WPT = '5',
    KEY_POLY = '6',
    KEY_RETURN = '7',
    KEY_ROUTE = '8',
    KEY_JOB = '9',
    KEY_FIELD_ACCEPTED = 131,   // a field edit was accepted (the popup's EXIT)
    KEY_FIELD_CANCELLED = 132,  // a field edit was cancelled (the popup's CLEAR)
};

// Whether a key code that arrived as an int is the virtual key: the pages' key handlers compare
// both kinds.
inline bool IsKey(int key, uint32_t vk)
{
    return key == static_cast<int>(vk);
}
