/*
 * Serves StreamPeer one height record per message; the height is copied under a lock, so SetHeight
 * on a test thread never races the stream.
 */
#include "tests/peers/AltimeterPeer.h"

#include "platform/kernel/Format.h"

namespace peers {

AltimeterPeer::AltimeterPeer() : AltimeterPeer(Options{}) {}

AltimeterPeer::AltimeterPeer(Options options) : StreamPeer(options.hz), m_height(options.height)
{
    Start();
}

AltimeterPeer::~AltimeterPeer()
{
    Stop();
}

void AltimeterPeer::SetHeight(double height)
{
    std::lock_guard lock(m_heightLock);
    m_height = height;
}

std::string AltimeterPeer::Record(double height)
{
    return plat::Format("%9.3f\r", height);
}

StreamPeer::Bytes AltimeterPeer::NextMessage()
{
    double height;
    {
        std::lock_guard lock(m_heightLock);
        height = m_height;
    }
    // Formatted after the lock is released, so the lock covers only the copy.
    const std::string record = Record(height);
    return Bytes(record.begin(), record.end());
}

}  // namespace peers
