/*
 * Maps session error codes to the texts the user sees, using a fixed switch on the code.
 */
#include "session/error_texts.h"

namespace pallux {

// An unknown id gives an empty string, which SessionErrorText replaces.
std::u16string LoadSessionString(int id) {
  switch (id) {
    case 40342: return u"Memory Not Enough";
    case 40343: return u"Host or Ip Error, Cannot Connect";
    case 40344: return u"Network Initialized Error";
    case 40345: return u"Network Open Error";
    case 40346: return u"Send Key Error";
    case 40347: return u"Get Key Error";
    case 40348: return u"Send Password Error";
    case 40349: return u"Name Or Password Error, Re-Connect Again";
    case ID_DISCONNECT_TEXT: return u"Disconnect";
    default: return u"";
  }
}

std::u16string SessionErrorText(int code) {
  // For example, 40350 (ID_SEND_CMD_ERR) has no text of its own and shows "Disconnect".
  const int id = (code >= 40342 && code <= 40349) ? code : ID_DISCONNECT_TEXT;
  std::u16string text = LoadSessionString(id);
  return text.empty() ? u"Unknown Error Type" : text;
}

}  // namespace pallux
