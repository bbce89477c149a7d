#pragma once
// Serial ports keep their Windows names ("COM2", "\\.\COM12") in the program; this table is the
// one place where such a name becomes a Linux device. COMn is, in this order: the device given
// to SetComDevice, the environment variable VELMORA_COMn (for example a stable
// /dev/serial/by-id/... name), or /dev/ttyS<n-1>.
#include <functional>
#include <string>
#include <string_view>

namespace plat {

constexpr int kMaxComPort = 255;

// The port number a name gives: "COM7", "com7" and "\\.\COM12" give 7 and 12; any other text,
// "COM0" and numbers with a leading zero give 0.
int ComPortNumber(std::string_view name);

// The device behind COMn; empty for a port number outside 1 to kMaxComPort.
std::string ComDevicePath(int port);

// Looks up COMn's device and runs open on it as one step against RetireComDevice, which waits
// for such a step in progress: a device is never opened after its retirement returned. open's
// result.
int OpenComDevice(int port, const std::function<int(const std::string& devicePath)>& open);

// Points COMn at a device for the rest of the process, ahead of the environment; an empty path
// removes the mapping. Tests point ports at pseudo-terminals this way.
void SetComDevice(int port, std::string path);

// Points every port mapped to the device at a path that never exists. A pseudo-terminal's number
// is handed out again once it is closed, so a port left pointing at it would reach whatever
// device takes the number next, in this process or another.
void RetireComDevice(const std::string& path);

// Removes the mapping of COMn to the device, retired since or not. A port pointed at another
// device since is left as it is: whoever points a port somewhere for a while gives it back
// without undoing the mapping of whoever came after, which would leave the port on the
// machine's own device.
void ReleaseComDevice(int port, const std::string& path);

}  // namespace plat
