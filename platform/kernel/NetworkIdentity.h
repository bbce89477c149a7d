#pragma once
// The unit's network hardware address, which the tracking service uses to tell units apart.
#include <string>

namespace plat {

// The hardware address of the first network interface (by name) that is not a loopback and has
// an address other than zeros, as the system shows it ("xx:xx:xx:xx:xx:xx"); empty when there
// is none. `netFolder` is the system's folder of interfaces, one subfolder each with an
// "address" and a "type" file.
std::string ReadHardwareAddress(const std::string& netFolder = "/sys/class/net");

}  // namespace plat
