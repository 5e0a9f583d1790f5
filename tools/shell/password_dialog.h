// The "Password Validation" dialog of the blackout screen's resume check: the typed password
// shows as "*"; Enter compares it with the access password, a wrong one shows "DENIED" for
// 750 ms and costs one of three denials; Esc cancels.
#pragma once

#include <string>

namespace kirva::shell {

class ToolsApplication;

enum class PasswordAnswer { kAccepted, kRefused, kCancelled };

// Runs the dialog modally over the whole application and destroys it afterwards.
PasswordAnswer AskPassword(ToolsApplication& app, const std::string& access_password);

}  // namespace kirva::shell
