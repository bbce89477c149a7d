#pragma once
// The process-wide values of the map's settings ([SwathView]) and the lightbar's ([Lightbar]).
// The view loads and saves them with its own; the lightbar, the data fields, the number
// formatting and the camera read them. Written on the user-interface thread when the settings
// load or a setup page commits; read by the draw and parallel-port threads as plain values.
#include <atomic>
#include <cstdint>

// [SwathView]
extern uint32_t DelayComp;          // receiver delay compensation, milliseconds
extern uint8_t ManualAdvance;
extern int32_t Units;
// Set while the map scales itself. The camera reads and writes it on the draw thread too.
extern std::atomic<uint8_t> AutoZoom;
extern uint8_t ShowLL;
extern int32_t CoordinatesFormat;   // 0 DDD.DDDDDDD, 1 DDDMM.MMMMM, 2 DDDMMSS.SSS
// The coordinate formats by name, in value order, ending with null: how they are stored and listed.
extern const char* const kCoordinateFormatNames[4];

// [Lightbar]
extern double LbWidth;              // metres
extern int32_t LbStyle;
extern uint8_t LB_Upper_Bar_Solid;
extern uint8_t LB_Lower_Bar_Solid;
extern uint8_t LB_Desense_Factor;
extern uint8_t LB_Center_LEDS;
extern int32_t LB_Desense_Value;
extern uint8_t LB_VBL;
extern int32_t LbLeft;              // DataFieldKind
extern int32_t LbZ3LeftCenter;      // LightbarFieldKind
extern int32_t LbZ3RightCenter;     // LightbarFieldKind
extern int32_t LbRight;             // DataFieldKind
extern uint8_t Display_Arrows;
extern double Eccentricity;
extern double BreakPoint;
extern int32_t DIM_Level;
extern int32_t Z3_Intensity;

// How long the lightbar holds a message before guidance shows again, milliseconds.
extern int32_t g_LightbarHoldMs;
