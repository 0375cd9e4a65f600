#pragma once
// The second ad network: started with a game id, it loads and shows placements by id
// and reports to listeners. Its reports may arrive on a thread of its own; a listener
// hands every change of state to the main thread (postToMainThread).
#include <memory>
#include <string>

namespace ts {

enum class SecondaryInitError { InternalError, InvalidArgument, AdBlockerDetected };
enum class SecondaryLoadError { Initialize, InternalError, InvalidArgument, NoFill, Timeout };
enum class SecondaryShowError { NotInitialized, NotReady, VideoPlayerError, InvalidArgument, NoConnection,
                                AlreadyShowing, InternalError };
// How a show ended: watched to the end, skipped, or for any other reason.
enum class SecondaryShowResult { Completed, Skipped, Unknown };

inline const char* errorName(SecondaryInitError e) {
    switch (e) {
        case SecondaryInitError::InternalError: return "INTERNAL_ERROR";
        case SecondaryInitError::InvalidArgument: return "INVALID_ARGUMENT";
        case SecondaryInitError::AdBlockerDetected: return "AD_BLOCKER_DETECTED";
    }
    return "UNKNOWN";
}
inline const char* errorName(SecondaryLoadError e) {
    switch (e) {
        case SecondaryLoadError::Initialize: return "INITIALIZE_FAILED";
        case SecondaryLoadError::InternalError: return "INTERNAL_ERROR";
        case SecondaryLoadError::InvalidArgument: return "INVALID_ARGUMENT";
        case SecondaryLoadError::NoFill: return "NO_FILL";
        case SecondaryLoadError::Timeout: return "TIMEOUT";
    }
    return "UNKNOWN";
}
inline const char* errorName(SecondaryShowError e) {
    switch (e) {
        case SecondaryShowError::NotInitialized: return "NOT_INITIALIZED";
        case SecondaryShowError::NotReady: return "NOT_READY";
        case SecondaryShowError::VideoPlayerError: return "VIDEO_PLAYER_ERROR";
        case SecondaryShowError::InvalidArgument: return "INVALID_ARGUMENT";
        case SecondaryShowError::NoConnection: return "NO_CONNECTION";
        case SecondaryShowError::AlreadyShowing: return "ALREADY_SHOWING";
        case SecondaryShowError::InternalError: return "INTERNAL_ERROR";
    }
    return "UNKNOWN";
}
inline const char* resultName(SecondaryShowResult r) {
    switch (r) {
        case SecondaryShowResult::Completed: return "COMPLETED";
        case SecondaryShowResult::Skipped: return "SKIPPED";
        case SecondaryShowResult::Unknown: return "UNKNOWN";
    }
    return "UNKNOWN";
}

class SecondaryInitListener {
public:
    virtual ~SecondaryInitListener() = default;
    virtual void OnSecondaryInitComplete() = 0;
    virtual void OnSecondaryInitFailed(SecondaryInitError error, const std::string& message) = 0;
};

class SecondaryLoadListener {
public:
    virtual ~SecondaryLoadListener() = default;
    virtual void OnSecondaryAdLoaded(const std::string& placementId) = 0;
    virtual void OnSecondaryAdFailedToLoad(const std::string& placementId, SecondaryLoadError error,
                                           const std::string& message) = 0;
};

class SecondaryShowListener {
public:
    virtual ~SecondaryShowListener() = default;
    virtual void OnSecondaryShowFailure(const std::string& placementId, SecondaryShowError error,
                                        const std::string& message) = 0;
    virtual void OnSecondaryShowStart(const std::string& placementId) = 0;
    virtual void OnSecondaryShowClick(const std::string& placementId) = 0;
    virtual void OnSecondaryShowComplete(const std::string& placementId, SecondaryShowResult result) = 0;
};

// Listeners are shared with the network, which keeps them for as long as it may report.
class SecondaryAdNetwork {
public:
    virtual ~SecondaryAdNetwork() = default;
    virtual void initialize(const std::string& gameId, bool testMode,
                            std::shared_ptr<SecondaryInitListener> listener) = 0;
    virtual bool isInitialized() const = 0;
    virtual void load(const std::string& placementId, std::shared_ptr<SecondaryLoadListener> listener) = 0;
    virtual void show(const std::string& placementId, std::shared_ptr<SecondaryShowListener> listener) = 0;
};

// The network the game reaches, set by whoever wires the services (none: no ads).
inline SecondaryAdNetwork*& secondaryAdNetworkSlot() {
    static SecondaryAdNetwork* network = nullptr;
    return network;
}
inline SecondaryAdNetwork* secondaryAdNetwork() { return secondaryAdNetworkSlot(); }

}  // namespace ts
