// The device-attach thread: from 2 s after the view's first update, every 5 s, it attaches the
// device the pilot chose for the auxiliary port ([Application] "COM4") until that device is
// there, and makes the telemetry channel of a TCP link once tracking is on. The view's 50 ms
// tick polls what it attached.
#include "view/CVelmoraView.h"

#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "app/HqSettings.h"
#include "devices/CAltivexDev.h"
#include "devices/CDeviceRegistry.h"
#include "devices/CSatModemDev.h"
#include "devices/SWeather.h"
#include "devices/SWeatherAventec.h"
#include "platform/kernel/CWinThread.h"
#include "platform/kernel/WinPath.h"

namespace {

std::atomic<int> s_runningAttachThreads{0};

uint32_t DeviceAttachThread(void* param)
{
    ++s_runningAttachThreads;
    static_cast<CVelmoraView*>(param)->RunDeviceAttachLoop();
    --s_runningAttachThreads;
    return 0;
}

}  // namespace

int CVelmoraView::RunningDeviceAttachThreads()
{
    return s_runningAttachThreads.load();
}

void CVelmoraView::StartDeviceAttachThread()
{
    if (m_attachThread) {
        KillTimer(kAttachTimer);
        return;
    }
    m_attachRun = true;
    m_attachWake.ResetEvent();
    // Kept by the view until it has waited for the thread's end.
    CWinThread* thread = AfxBeginThread(DeviceAttachThread, this, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    if (!thread) {
        // Timer 2 stays: it tries again.
        m_attachRun = false;
        return;
    }
    thread->m_bAutoDelete = false;
    m_attachThread = thread;
    thread->ResumeThread();
    KillTimer(kAttachTimer);
}

void CVelmoraView::StopDeviceAttachThread()
{
    m_attachRun = false;
    m_attachWake.SetEvent();
    CWinThread* thread = m_attachThread;
    if (!thread)
        return;
    m_attachThread = nullptr;
    WaitForSingleObject(thread->m_hThread, INFINITE);
    delete thread;
}

void CVelmoraView::RunDeviceAttachLoop()
{
    m_weatherAttached = false;
    m_laserAttached = false;
    m_satChannelCreated = false;
    m_tcpChannelCreated = false;
    CDeviceRegistry* registry = GetDeviceRegistry();
    if (registry)
        registry->Populate();
    // Cleared by the adoption that takes the start-up weather object's place.
    bool firstAdoption = true;
    while (m_attachRun) {
        RunDeviceAttachPass(registry, firstAdoption);
        ++m_attachPasses;
        // A stop ends the pause at once.
        m_attachWake.Lock(m_attachTiming.periodMs);
    }
}

void CVelmoraView::RunDeviceAttachPass(CDeviceRegistry* registry, bool& firstAdoption)
{
    // The external GPS simulator's data come in on the auxiliary port: no device may take it.
    if (registry && theApp.m_externalSimulatorInput == 0) {
        switch (theApp.m_auxPortDevice.load()) {
        case AUXPORT_IRIDIUM_SATMODEM:
            if (g_HqSettings.HQStatus != 0 && g_HqSettings.HQConnection == HQ_CONNECTION_SAT && !m_satChannelCreated)
                AttachSatelliteModem(*registry);
            break;
        case AUXPORT_ALTIVEX:
            if (!m_laserAttached)
                AttachLaser(*registry);
            break;
        case AUXPORT_AIMMS20:
            if (!m_weatherAttached)
                AttachWeatherProbe(*registry, firstAdoption);
            break;
        default:
            break;
        }
    }
    if (g_HqSettings.HQStatus != 0 && g_HqSettings.HQConnection == HQ_CONNECTION_CEL && !m_tcpChannelCreated) {
        if (CVelmoraDoc* doc = g_pDoc)
            doc->CreateTelemetryChannel(nullptr);
    }
}

void CVelmoraView::FreeAuxiliaryPort(CDeviceRegistry& registry)
{
    theApp.CloseAuxPort();
    registry.CloseConfiguredDevices();
    // The probe takes no port from its settings record, so the registry leaves it open; this
    // thread opened it on the auxiliary port.
    if (CDevice* probe = registry.FindDevice("AIMMS20"); probe && probe->IsOpen())
        probe->Close();
}

void CVelmoraView::AttachSatelliteModem(CDeviceRegistry& registry)
{
    FreeAuxiliaryPort(registry);
    auto* modem = dynamic_cast<CSatModemDev*>(registry.FindDevice("SATMODEM"));
    if (!modem)
        return;
    modem->Open();
    if (modem->IsOpen()) {
        if (CVelmoraDoc* doc = g_pDoc)
            doc->CreateTelemetryChannel(modem);
    }
}

void CVelmoraView::AttachLaser(CDeviceRegistry& registry)
{
    FreeAuxiliaryPort(registry);
    auto* laser = dynamic_cast<CAltivexDev*>(registry.FindDevice("ALTIVEX"));
    // A laser that did not open is tried again on the next pass. A laser opened again (after
    // the port served another device) is attached again: without the flag every pass would
    // close and reopen it.
    if (!laser || !laser->Open())
        return;
    m_attachedLaser = laser;
    m_laserAttached = true;
}

void CVelmoraView::AttachWeatherProbe(CDeviceRegistry& registry, bool& firstAdoption)
{
    auto* probe = dynamic_cast<SWeatherAventec*>(registry.FindDevice("AIMMS20"));
    if (!probe || plat::EqualNoCase(probe->GetPort(), "OFF"))
        return;
    if (!probe->IsOpen()) {
        FreeAuxiliaryPort(registry);
        probe->OpenOnPort(CVelmoraApp::kAuxPort);
    }
    // Only a probe that delivers air data replaces the values the pilot sees.
    if (!probe->IsAlive())
        return;
    SWeather* weather = probe;
    SWeather* source = theApp.m_weatherDevice.load();
    if (source == weather) {
        // Back after its port closed: it is the source already.
        m_weatherAttached = true;
    } else if (source && firstAdoption) {
        if (theApp.m_weatherDevice.compare_exchange_strong(source, weather)) {
            // The start-up object is kept until exit: a reader may still hold it.
            SWeather::ReleaseInstance();
            firstAdoption = false;
            m_weatherAttached = true;
        }
    } else if (!source) {
        if (theApp.m_weatherDevice.compare_exchange_strong(source, weather))
            m_weatherAttached = true;
    }
}
