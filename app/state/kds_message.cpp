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
    }
    return message.afterEdge ? strings.edgeNotice() + QStringLiteral(". ") + text : text;
}
