#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/DeviceFacts.h"

namespace ts::os {

// Read once: the ads manager asks at every ad call, and each read is a system call.
int totalMemoryMB() {
    static const int mb = [] {
        long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGE_SIZE);
        if (pages <= 0 || size <= 0) return 0;
        return int((double(pages) * double(size)) / (1024.0 * 1024.0));
    }();
    return mb;
}

bool networkReachable() {
    // IPv4: a route whose destination is 0.0.0.0 (the table has a header line first).
    std::ifstream routes("/proc/net/route");
    std::string line;
    std::getline(routes, line);
    while (std::getline(routes, line)) {
        std::istringstream in(line);
        std::string iface, dest;
        in >> iface >> dest;
        if (dest == "00000000") return true;
    }
    // IPv6: a route to ::/0 that does not go through the loopback device.
    std::ifstream routes6("/proc/net/ipv6_route");
    while (std::getline(routes6, line))
        if (line.rfind("00000000000000000000000000000000 00", 0) == 0 && line.find(" lo") == std::string::npos)
            return true;
    return false;
}

}  // namespace ts::os
