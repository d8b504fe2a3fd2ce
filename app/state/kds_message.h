#pragma once

#include <QString>

class Strings;

// A status line as the controller keeps it: which text and what it needs, put into words of the
// current language only when it is read, so a change of language rewrites nothing. What the
// server said is kept as it came.
struct KdsMessage
{
    enum class Key {
        // The branch edge server does not answer: the screen works through the cloud.
        edgeNotice,
        // No server answers while no device record has been loaded.
        noServerRetrying,
        // The server refused the device token: an administrator unbound the device.
        deviceRevoked,
        // The protected store cannot keep the device token.
        secureStore,
        // A replayed action the server refused; `detail` is the server's reason.
        notApplied,
        // A refresh or resume that failed; `detail` is the answer's text as it was read when it came
        // (the server's own message).
        server,
        // The server answered a refresh with something that is not the data asked for: the screen
        // keeps what it last read.
        replyNotUnderstood,
        // The server answers but the queue's taps wait to be sent; `detail` is how many.
        tapsWaiting,
        // A tap could not be written to the protected store (it is stored again as soon as it can be).
        tapNotSaved,
        // Stored taps this version cannot read, kept aside; `detail` is how many.
        storedTapsAside,
    };

    explicit KdsMessage(Key key, QString detail = {}, bool afterEdge = false)
        : key(key)
        , detail(std::move(detail))
        , afterEdge(afterEdge)
    {
    }

    Key key;
    // What the server said (notApplied, server), a count (tapsWaiting, storedTapsAside); empty for the
    // other keys.
    QString detail;
    // Shown after the edge notice: the device worked around its branch edge server when it came.
    bool afterEdge = false;

    // The text begins with the edge notice.
    bool showsEdgeNotice() const { return afterEdge || key == Key::edgeNotice; }

    bool operator==(const KdsMessage &) const = default;
};

// The message in the language of that table.
QString kdsMessageText(const KdsMessage &message, const Strings &strings);
