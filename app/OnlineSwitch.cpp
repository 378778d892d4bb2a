/*
 * Interprets an analytics online parameter as an on/off switch, checking its text again on each
 * call.
 */
#include "app/OnlineSwitch.h"

#include "platform/services/AnalyticsService.h"

#include <cstring>

bool OnlineSwitch::isOn(const std::string& name) {
    const auto value = services::AnalyticsService::shared().readOnlineParam(name);
    if (!value) return false;
    size_t i = value->find_first_not_of(" \t\n\r");
    if (i != std::string::npos && ((*value)[i] == '+' || (*value)[i] == '-')) ++i;
    while (i < value->size() && (*value)[i] == '0')
        ++i;
    // For example, " -0y" gets past the blank, the sign and the zero and counts as on, while "000"
    // runs out of characters and counts as off.
    return i < value->size() && std::strchr("YyTt123456789", (*value)[i]);
}
