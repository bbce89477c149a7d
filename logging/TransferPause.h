#pragma once
// The pauses of the transfer pages between copies and deletions, so the pilot sees the
// progress bar move: the user-interface thread sleeps, as the pages run their transfer to its
// end before they answer keys again. Tests put in a wait of their own.
#include <cstdint>
#include <functional>

void TransferPause(uint32_t ms);

// Null puts the sleep back.
void SetTransferPauseForTest(std::function<void(uint32_t ms)> wait);
