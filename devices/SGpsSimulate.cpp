/*
 * Simulated receiver: each TakeLatestPosition advances the drive, builds a Bin1 block from it and
 * decodes that block with the receiver's decoder, then publishes the result without delay
 * compensation. The drive supplies the heading.
 */
#include "devices/SGpsSimulate.h"

#include "devices/CGpsDrive.h"

namespace {

constexpr double kSecondsPerWeek = 604800.0;

}  // namespace

SGpsSimulate::SGpsSimulate(CGpsDrive* drive) : SGps(""), m_drive(drive)
{
    m_working.Clear();
}

void SGpsSimulate::ReleaseInstance() {}

int SGpsSimulate::DoClose()
{
    return 1;
}

int SGpsSimulate::DoOpen()
{
    return 1;
}

bool SGpsSimulate::RestartReader()
{
    return true;
}

void SGpsSimulate::SetReplyCapture(bool) {}

std::string SGpsSimulate::GetStatusText()
{
    return {};
}

bool SGpsSimulate::IsConfigured()
{
    return true;
}

CGPSDataReader* SGpsSimulate::GetReader()
{
    return nullptr;
}

void SGpsSimulate::ComputeFixQuality()
{
    // There is no lock here because the decoder is used on the user-interface thread only.
    m_fixQuality = m_decoder.GetQuality();
    m_differentialType = m_decoder.GetDifferentialType();
}

bool SGpsSimulate::HasFreshData(int)
{
    return true;
}

bool SGpsSimulate::TakeLatestPosition()
{
    // The current fix is the previous decode, so it lags the published fix by one request.
    SetCurrentFix(m_working);
    SPosGps fix;
    DecodeSimulated(fix);
    Publish(fix);
    return true;
}

void SGpsSimulate::DecodeSimulated(SPosGps& out)
{
    m_drive->Advance();
    CBin1Simulator::Block block;
    m_builder.Build(block, *m_drive);
    GpsBin1 message;
    // The last two bytes of the built block are left out of the length passed to ReadBin1.
    GpsBinBlock::ReadBin1(block.data(), block.size() - 2, message);

    m_decoder.TakeFixMode(message);
    m_working.gpsTime = message.week * kSecondsPerWeek + message.timeOfWeek;
    m_working.timeOfWeek = message.timeOfWeek;
    bool valid = m_decoder.DecodeLocation(message, m_working);
    if (valid) {
        const double now = GetTickSeconds();
        m_lastFixReceiptTime = now;
        m_working.receiptTime = now;
        double course = 0.0;
        double speed = 0.0;
        if (!GpsBin1Decoder::CourseAndSpeed(message, course, speed))
            speed = 0.0;
        // The heading always comes from the drive, with no minimum speed; the speed comes from the
        // message, or 0 when CourseAndSpeed fails.
        valid = m_working.SetSpeedHeading(speed, m_drive->GetHeading());
    }
    out = m_working;
    if (valid && m_working.IsValid())
        OnNewFix(m_working);
}
