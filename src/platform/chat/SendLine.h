#pragma once
// Chat notices to LINE groups. Two transports: the Messaging API push (the channel access
// token as bearer, the group id in the body) and the older form post of a gateway that still
// speaks it (the group's token as bearer). The installation chooses one and its address.
#include <QString>

namespace meridox {

enum class ChatTransport { Push, Form };

// The addresses used when neither the environment nor the start-up names one.
inline constexpr const char* kDefaultChatPushEndpoint = "https://api.line.me/v2/bot/message/push";
inline constexpr const char* kDefaultChatNotifyEndpoint = "https://notify-api.line.me/api/notify";

// The environment variable that, when set and not empty, overrides every other endpoint.
inline constexpr const char* kChatNotifyEndpointVariable = "MERIDOX_CHAT_NOTIFY_URL";

// The longest one send takes, connection and answer included, in milliseconds.
inline constexpr int kSendLineTimeoutMs = 5000;

// The installation's transport and endpoint, set by start-up from the software settings. An
// empty endpoint clears it (the transport's default is then used). Safe from any thread.
void setChatTransport(ChatTransport transport);
ChatTransport chatTransport();
void setChatNotifyEndpoint(const QString& url);
// The setting's words: "push" (also empty) and "form"; anything else is refused.
bool chatTransportFromText(const QString& text, ChatTransport& transport);

// The endpoint sends go to: MERIDOX_CHAT_NOTIFY_URL when set and not empty, else the value
// given to setChatNotifyEndpoint, else the default of the transport.
QString chatNotifyEndpoint();

// One notice on its way.
struct ChatSend {
    ChatTransport transport = ChatTransport::Push;
    QString channelToken; // the push's bearer
    QString to;           // the group id (push) or the group's token (form)
    QString text;         // sent as it is, line breaks kept
    QString retryKey;     // X-Line-Retry-Key: a retry with the same key is never delivered twice
    int timeoutMs = kSendLineTimeoutMs;
};

struct ChatAnswer {
    bool delivered = false; // 2xx, or 409: the same retry key was delivered before
    int status = 0;         // the HTTP status, 0 when no answer came
    QString text;           // what went wrong, with the answer received; empty when delivered
};

// Sends to chatNotifyEndpoint(). Returns within timeoutMs whether or not the notice arrived,
// never throws, and may be called from any thread, with or without a running event loop (it
// runs a local one that ignores user input). Tokens never appear in the answer's text.
ChatAnswer sendChat(const ChatSend& send) noexcept;

// The form post at once: `message` as the form field "message" with "Authorization: Bearer
// <token>". A failure is written to the application log (qWarning). Returns whether the
// gateway accepted it.
bool SendLine(const QString& token, const QString& message) noexcept;

} // namespace meridox
