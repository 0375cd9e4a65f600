#pragma once
// The share button: opens the system share sheet with a subject and a message.
#include <string>

#include "platform/Component.h"

class ShareAppLink : public ts::Component {
public:
    std::string subject = "eg. subject";
    std::string body = "eg. body text";

    void shareText();
};
