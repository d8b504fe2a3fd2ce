/*
 * Turns a kept status message into the words shown, using the string table it is given at the time
 * of reading.
 */
#include "app/state/kds_message.h"

#include "app/i18n/strings.h"

QString kdsMessageText(const KdsMessage &message, const Strings &strings)
{
    QString text;
    switch (message.key) {
    case KdsMessage::Key::edgeNotice:
        text = strings.edgeNotice();
        break;
    case KdsMessage::Key::noServerRetrying:
        text = strings.noServerRetrying();
        break;
    case KdsMessage::Key::deviceRevoked:
        text = strings.deviceRevoked();
        break;
    case KdsMessage::Key::secureStore:
        text = strings.secureStore();
        break;
    case KdsMessage::Key::notApplied:
        text = strings.notApplied(message.detail);
        break;
    case KdsMessage::Key::server:
        text = message.detail;
        break;
    case KdsMessage::Key::replyNotUnderstood:
        text = strings.replyNotUnderstood();
        break;
    case KdsMessage::Key::tapsWaiting:
        // The count is kept as text; toLongLong gives 0 when it is not a number.
        text = strings.tapsWaiting(message.detail.toLongLong());
        break;
    case KdsMessage::Key::tapNotSaved:
        text = strings.tapNotSaved();
        break;
    case KdsMessage::Key::storedTapsAside:
        text = strings.storedTapsAside(message.detail.toLongLong());
        break;
    }
    // What a server said is shown in one status line: a very long text is cut.
    constexpr qsizetype longest = 500;
    // A text of 600 characters becomes its first 499 and an ellipsis, 500 in all; one of exactly
    // 500 stays whole.
    if (text.size() > longest)
        text = text.left(longest - 1) + QChar(0x2026);
    // The notice is added after the cut, so it is never shortened and the line can run past 500.
    return message.afterEdge ? strings.edgeNotice() + QStringLiteral(". ") + text : text;
}
