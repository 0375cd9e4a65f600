#pragma once
// Device facts given on the command line, over what the system reports.

namespace ts {

struct DeviceConfig {
    int memoryMB = -1;        // -1: read from the system
    bool offline = false;
    bool developmentBuild = false;
    bool askSystemNetwork = true;  // false: reachable unless offline (fixed facts of headless runs)
};

}  // namespace ts
