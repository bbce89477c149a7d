#pragma once
// One printer port as a backend serves it: the data register the lightbar's frames are written
// to and the status register the remote switches are read from. The control register is never
// written by the program, and its data register never read.
//
// Threads: any; a backend serialises its own state.
#include <cstdint>

namespace plat {

class ParallelPortBackend {
public:
    virtual ~ParallelPortBackend() = default;
    virtual void WriteData(uint8_t value) = 0;
    virtual uint8_t ReadStatus() = 0;
};

}  // namespace plat
