#pragma once
// A document and a map view made current (with the information panel where asked) over a
// simulated receiver standing still at (lat, lon) and set as the program's GPS; the globals are
// cleared again when the object goes.
#include <memory>

#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "devices/CGpsDrive.h"
#include "devices/SGpsSimulate.h"
#include "view/CInfoView.h"
#include "view/CVelmoraView.h"

class BenchWorld {
public:
    BenchWorld(double lat, double lon, bool withPanel = false)
        : doc(std::make_unique<CVelmoraDoc>()),
          view(std::make_unique<CVelmoraView>()),
          panel(withPanel ? std::make_unique<CInfoView>() : nullptr),
          drive(lat, lon, 120.0),
          gps(&drive)
    {
        g_pDoc = doc.get();
        g_pView = view.get();
        drive.SetSpeed(0.001);
        theApp.g_pGps = &gps;
    }
    ~BenchWorld()
    {
        theApp.g_pGps = nullptr;
        g_pView = nullptr;
        panel.reset();
        view.reset();
        g_pDoc = nullptr;
        doc.reset();
    }
    BenchWorld(const BenchWorld&) = delete;
    BenchWorld& operator=(const BenchWorld&) = delete;

    std::unique_ptr<CVelmoraDoc> doc;
    std::unique_ptr<CVelmoraView> view;
    std::unique_ptr<CInfoView> panel;
    CGpsDrive drive;
    SGpsSimulate gps;
};
