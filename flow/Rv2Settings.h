#pragma once
// The second-generation controller's settings: the one record g_Rv2Settings, kept in its own
// file (OrnwellRV2Liq.ini, sections [RV2 Liquid], [RV2 Hopper], [RV2 Devices] and [RV2 LPGT]).
// The start-up reads it, the exit and the pages that change a value write it whole. The channel
// control reads the values on the flow timer's thread while the pages change them on the
// user-interface thread, so each is an atomic, read and written whole.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class Rv2Settings {
public:
    Rv2Settings() = default;
    Rv2Settings(const Rv2Settings&) = delete;
    Rv2Settings& operator=(const Rv2Settings&) = delete;

    // A missing file is first created with every key at its default, in table order. Then
    // every key is read with its read rule; from then on Save writes.
    void Load(const std::string& file);
    // Every key from its own field, in table order ("%d", doubles "%f"); a missing file is
    // first created with the defaults. Nothing at all unless this record was loaded: a run
    // that never read the file (a refused second copy) must not put zeros over the pilot's
    // values.
    void Save(const std::string& file) const;
    bool WasLoaded() const { return m_loaded.load(); }
    // Every value and the loaded flag, as the other record holds them.
    void CopyFrom(const Rv2Settings& other);

    // The text of a new file: the four sections, each key at its default.
    static std::string DefaultFileText();
    // The file's four sections, in its order.
    static std::vector<const char*> SectionNames();
    // The trim's number rule: a negative number, or 0 from a text that does not begin with
    // "0" (empty, not a number), gives 1.0.
    static double ReadTrimNumber(const std::string& text);

    // [RV2 Liquid]
    std::atomic<int32_t> TrimMode{0};  // 0 trim as a percent, 1 as a rate
    std::atomic<double> TrimPct{0.0};
    std::atomic<double> TrimRate{0.0};
    std::atomic<int32_t> TrimRateIdx{0};
    std::atomic<int32_t> CANHz{0};
    std::atomic<int32_t> ValveAdjust{0};
    std::atomic<uint16_t> ValveAdjustPct{0};
    // [RV2 Hopper]
    std::atomic<double> HopperZ{0.0};
    std::atomic<double> HopperSize{0.0};
    // [RV2 Devices]
    std::atomic<int32_t> PTPri{0};
    std::atomic<int32_t> HTPri{0};
    std::atomic<int32_t> BCPri{0};
    std::atomic<int32_t> RunNODevicesPri{0};
    std::atomic<int32_t> PTDual{0};
    std::atomic<int32_t> HTDual{0};
    std::atomic<int32_t> RunNODevicesDual{0};
    // [RV2 LPGT]: gains and tolerances of each channel's flow and position loops, and their
    // response presets (0 slow, 1 normal, 2 fast).
    std::atomic<uint16_t> PriFPGain{0};
    std::atomic<uint16_t> PriFGGain{0};
    std::atomic<uint16_t> PriFTOL{0};
    std::atomic<int32_t> PriFQuick{0};
    std::atomic<uint16_t> PriPPGain{0};
    std::atomic<uint16_t> PriPGGain{0};
    std::atomic<uint16_t> PriPTOL{0};
    std::atomic<int32_t> PriPQuick{0};
    std::atomic<uint16_t> DualFPGain{0};
    std::atomic<uint16_t> DualFGGain{0};
    std::atomic<uint16_t> DualFTOL{0};
    std::atomic<int32_t> DualFQuick{0};
    std::atomic<uint16_t> DualPPGain{0};
    std::atomic<uint16_t> DualPGGain{0};
    std::atomic<uint16_t> DualPTOL{0};
    std::atomic<int32_t> DualPQuick{0};

private:
    std::atomic<bool> m_loaded{false};
};

// The process's record: zeros until the start-up reads the file.
extern Rv2Settings g_Rv2Settings;
