#pragma once
// What the operating system tells about the device. One backend file per system
// implements these (DeviceFactsLinux.cpp here); a port replaces that file and no
// other. The runtime asks them only where the command line set no value.
namespace ts::os {

// Physical memory in MB; 0 when the system does not say.
int totalMemoryMB();

// Whether the network can be reached: the system has a default route.
bool networkReachable();

}  // namespace ts::os
