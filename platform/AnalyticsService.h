#pragma once
// The analytics service: a dependency check, a collection switch and named events.
// The check completes on the service's own thread and runs its continuation there.
#include <functional>
#include <string>

namespace ts {

// Available, or one of the service's reasons for being unavailable.
enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdateRequired,
    UnavailableUpdating,
    UnavailableOther,
};

inline const char* dependencyStatusName(DependencyStatus s) {
    switch (s) {
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdateRequired: return "UnavailableUpdateRequired";
        case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    return "UnavailableOther";
}

// The service's default app, obtained once after a successful check.
struct AnalyticsApp {
    std::string name;
};

class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;
    // Starts the check and returns at once; `continuation` runs when it completes.
    virtual void checkAndFixDependencies(std::function<void(DependencyStatus)> continuation) = 0;
    virtual const AnalyticsApp& defaultApp() = 0;
    virtual void setAnalyticsCollectionEnabled(bool on) = 0;
    // May throw when the event cannot be sent.
    virtual void logEvent(const std::string& name) = 0;
};

// The service the game reaches, set by whoever wires the services (none: no analytics).
inline AnalyticsService*& analyticsServiceSlot() {
    static AnalyticsService* service = nullptr;
    return service;
}
inline AnalyticsService* analyticsService() { return analyticsServiceSlot(); }

}  // namespace ts
